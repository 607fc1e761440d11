#!/bin/bash
# The window after a mode change, a palette change and a border change (run_xvfb.sh
# gives it a display): the monitor program of present_changes.asm makes one
# change at each N key. After each, the window must show exactly the picture
# of a headless run that took as many N keys, scaled and centred, with the
# border colour on every side.
set -u
mo6box=$(realpath "$1")
work=$2
mo6asm=$3
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fixtures.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
prog_pid=
trap 'stop_program $prog_pid' EXIT

roms=$work/roms
blank_roms "$roms"
"$mo6asm" "$(dirname "${BASH_SOURCE[0]}")/present_changes.asm" --bin "$roms/mon_0.bin" --base 0xF000 \
    --size 0x1000 --fill 0x12 || exit 1

# The headless picture after `taps` N keys, ten frames apart.
for taps in 0 1 2 3; do
    : >"$work/keys_$taps"
    for k in $(seq 1 $taps); do
        echo "$((10 * k)) press N" >>"$work/keys_$taps"
        echo "$((10 * k + 3)) release N" >>"$work/keys_$taps"
    done
    (cd "$work" && "$mo6box" --rom-dir "$roms" --headless --frames 60 --keys "$work/keys_$taps" \
        --screenshot "$work/expected_$taps.png") >/dev/null || problem "headless run with $taps keys"
done

pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

(cd "$work" && exec "$mo6box" --rom-dir "$roms" --scale 2) </dev/null >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || { echo "FAIL: no window: $(cat "$work/err")"; exit 1; }
window=$WINDOW
xdotool mousemove 300 200
eval "$(xdotool getwindowgeometry --shell "$window")"
x=$(((WIDTH - 640) / 2))
y=$(((HEIGHT - 400) / 2))
borders=("srgb(255,0,0)" "srgb(255,0,0)" "srgb(255,0,0)" "srgb(0,0,255)")
names=("the first picture" "the mode change" "the palette change" "the border change")
spots=("0 0" "$((WIDTH - 1)) $((HEIGHT - 1))" "$((x / 2)) $((HEIGHT / 2))" "$((WIDTH / 2)) $((y / 2))")
# A shot shows the expected picture centred at scale 2, with the border
# colour of step $taps at every spot; with "report" it says what is wrong.
shows_step() {
    local file=$1 report=${2:-} spot colour ok=0 diff
    convert "$file" -crop "640x400+${x}+${y}" +repage "$work/crop.png"
    diff=$(compare -metric AE "$work/expected_scaled.png" "$work/crop.png" null: 2>&1)
    if [ "$diff" != 0 ]; then
        ok=1
        [ -n "$report" ] && problem "after ${names[$taps]} the picture differs from the headless one in $diff pixels"
    fi
    for spot in "${spots[@]}"; do
        set -- $spot
        colour=$(pixel "$file" "$1" "$2")
        if [ "$colour" != "${borders[$taps]}" ]; then
            ok=1
            [ -n "$report" ] && problem "after ${names[$taps]} the border at ($1, $2) is $colour"
        fi
    done
    return $ok
}
for taps in 0 1 2 3; do
    if [ $taps -gt 0 ]; then
        xdotool keydown n; sleep 0.2; xdotool keyup n
    fi
    shot=$work/window_$taps.png
    convert "$work/expected_$taps.png" -scale 200% "$work/expected_scaled.png"
    wait_shot "$window" "$shot" shows_step || shows_step "$shot" report
done
# The headless pictures differ from step to step: each change was seen.
for taps in 1 2; do
    [ "$(compare -metric AE "$work/expected_$taps.png" "$work/expected_$((taps - 1)).png" null: 2>&1)" != 0 ] ||
        problem "${names[$taps]} changed nothing headless"
done
kill -0 $prog_pid 2>/dev/null || problem "the program ended: $(cat "$work/err")"
[ $fail = 0 ] && echo "present changes: ok"
exit $fail
