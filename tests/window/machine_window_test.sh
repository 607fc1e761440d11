#!/bin/bash
# The emulated screen in the window (run_xvfb.sh gives it a display): a
# monitor program programs the palette, picks a display mode, sets border
# colour 2 (green) and draws. The window must show exactly the picture of a
# headless run's screenshot, scaled by --scale and centred, with the border
# colour on every side; the 80-column mode ends on the 640 x 480 screen in
# the same window, its border black.
set -u
mo6box=$(realpath "$1")
work=$2
prog_pid=
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fixtures.sh"
trap 'stop_program $prog_pid' EXIT

# The six images; the monitor's program is the one of the headless
# end-to-end test (machine_run_test.cpp): palette 0..3 black, red, green,
# blue from 0xF100, the display mode from 0xF108.
make_roms() {
    local dir=$1 mode=$2
    blank_roms "$dir"
    {
        printf '\206\000\267\247\333\216\361\000\306\010\246\200\267\247\332\132\046\370\266\361\010\267\247\334'
        printf '\206\004\267\247\302\206\041\267\247\300\206\002\267\247\335\216\000\000\314\001\001\355\201'
        printf '\214\037\100\045\371\216\000\000\314\060\060\355\201\214\000\050\045\371\206\040\267\247\300'
        printf '\216\000\000\314\043\043\355\201\214\037\100\045\371\206\167\267\120\000\040\376'
        fill $((256 - 90)) '\022'
        printf '\000\000\017\000\360\000\000\017'"$mode"
        fill $((4094 - 265)) '\022'
        printf '\360\000'
    } >"$dir/mon_0.bin"
}

# Opens the window, waits `settle` seconds and shoots it; sets width/height.
window_shot() {
    local roms=$1 scale=$2 settle=$3 out=$4 window=""
    (cd "$work" && exec "$mo6box" --rom-dir "$roms" --scale "$scale") </dev/null >"$work/out" 2>"$work/err" &
    prog_pid=$!
    for _ in $(seq 1 100); do
        window=$(xdotool search --name '^mo6box$' 2>/dev/null | head -1)
        [ -n "$window" ] && break
        sleep 0.1
    done
    [ -n "$window" ] || { problem "no window: $(cat "$work/err")"; return 1; }
    sleep "$settle"
    import -window "$window" "$out"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    width=$WIDTH
    height=$HEIGHT
    kill -0 $prog_pid 2>/dev/null || problem "the program ended: $(cat "$work/err")"
    kill $prog_pid 2>/dev/null
    wait $prog_pid 2>/dev/null
    prog_pid=
}

pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# Every side of the window outside the picture rectangle is the border colour.
check_border() {
    local shot=$1 colour=$2 x=$3 y=$4 w=$5 h=$6
    for spot in "0 0" "$((width - 1)) $((height - 1))" "$((x / 2)) $((height / 2))" \
        "$((x + w + (width - x - w) / 2)) $((height / 2))" "$((width / 2)) $((y / 2))" \
        "$((width / 2)) $((y + h + (height - y - h) / 2))"; do
        set -- $spot
        [ "$(pixel "$shot" "$1" "$2")" = "$colour" ] || problem "$shot: border at ($1, $2) is $(pixel "$shot" "$1" "$2"), not $colour"
    done
}

# The picture rectangle of the window against the headless screenshot.
check_picture() {
    local shot=$1 expected=$2 scale=$3 x=$4 y=$5 w=$6 h=$7
    convert "$expected" -scale "$((scale * 100))%" "$work/expected_scaled.png"
    convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage "$work/crop.png"
    local diff
    diff=$(compare -metric AE "$work/expected_scaled.png" "$work/crop.png" null: 2>&1)
    [ "$diff" = 0 ] || problem "$shot: the picture differs from the headless one in $diff pixels"
}

# Bitmap 16 at scale 2 and 1 (the largest window that fits the test display): the 320 x 200 picture, scaled, border green.
make_roms "$work/roms_7b" '\173'
(cd "$work" && "$mo6box" --rom-dir "$work/roms_7b" --headless --frames 12 --screenshot "$work/expected_7b.png") >/dev/null
for scale in 2 1; do
    window_shot "$work/roms_7b" $scale 1.5 "$work/window_7b_$scale.png" || continue
    x=$(((width - 320 * scale) / 2))
    y=$(((height - 200 * scale) / 2))
    [ $x -gt 0 ] && [ $y -gt 0 ] || problem "scale $scale: no room for a border in ${width}x${height}"
    check_picture "$work/window_7b_$scale.png" "$work/expected_7b.png" $scale $x $y $((320 * scale)) $((200 * scale))
    check_border "$work/window_7b_$scale.png" "srgb(0,255,0)" $x $y $((320 * scale)) $((200 * scale))
    [ -z "${size_2:-}" ] && size_2="${width}x${height}"
done

# 80 columns: after three seconds the 640 x 480 screen, in a window of the
# same size as the 320 x 200 one at the same scale.
make_roms "$work/roms_2a" '\052'
(cd "$work" && "$mo6box" --rom-dir "$work/roms_2a" --headless --frames 160 --screenshot "$work/expected_2a.png") >/dev/null
if window_shot "$work/roms_2a" 2 4.5 "$work/window_2a.png"; then
    [ "${width}x${height}" = "$size_2" ] || problem "the wide screen's window is ${width}x${height}, not $size_2"
    x=$(((width - 640) / 2))
    y=$(((height - 480) / 2))
    check_picture "$work/window_2a.png" "$work/expected_2a.png" 1 $x $y 640 480
    check_border "$work/window_2a.png" "srgb(0,0,0)" $x $y 640 480
fi
[ $fail = 0 ] && echo "machine window: ok"
exit $fail
