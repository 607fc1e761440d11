#!/bin/bash
# The emulator's own keys in a real window (run_xvfb.sh gives it a display
# of 1024 x 768): pause, warp and the options menu's radio, the warp latch of
# held keys, the window scale keys, full screen and --fullscreen, and the
# screenshot key.
set -u
mo6box=$(realpath "$1")
work=$2
probe=$3
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fixtures.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
pid=
trap 'stop_program $pid' EXIT
export HOME=$work/home
mkdir -p "$HOME"
unset XDG_PICTURES_DIR XDG_DATA_HOME

# Six images whose monitor runs the given program (bytes as a printf format).
make_roms() {
    local dir=$1 program=$2 length=$3 tail=${4:-}
    blank_roms "$dir"
    { printf "$program"; fill $((4094 - length)) '\022'; printf '\360\000'; } >"$dir/mon_0.bin"
}

# Starts the program and waits for its window: sets window, WIDTH, HEIGHT.
start() {
    (cd "$work" && exec "$mo6box" "$@") </dev/null >"$work/out" 2>"$work/err" &
    pid=$!
    wait_window $pid || { problem "no window: $(cat "$work/err")"; return 1; }
    window=$WINDOW
    xdotool mousemove --window "$window" 20 20
    sleep 1
    geometry
}
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
# With no window manager the keyboard follows the pointer: after a window
# comes or goes the pointer crosses into ours again, as a user's would.
refocus() {
    xdotool mousemove 1020 764
    sleep 0.2
    xdotool mousemove --window "$window" 20 20
    sleep 0.3
}
# Held a tenth of a second, as a hand does: a loaded machine can leave a
# frame longer than the host's tap latch, and a press and release inside it
# would go unseen.
key() {
    xdotool keydown "$1"
    sleep 0.1
    xdotool keyup "$1"
    sleep "${2:-0.5}"
}
title() { xdotool getwindowname "$window"; }
# wait_title PATTERN: the title matches within a minute.
title_is() { title | grep -Eq "$1"; }
wait_title() { wait_for 60 title_is "$1"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
stop() {
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
}
# wait_exit SECONDS: sets status, or "timeout" (the program is then ended).
wait_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            status=$?
            pid=
            return
        fi
        sleep 0.1
    done
    status=timeout
    stop
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }

# A monitor that sets border colour 2 and increments every byte of the
# screen for ever, so the picture changes at every frame while the machine runs:
#   LDA #2 / STA $A7DD / L: LDX #0 / M: INC ,X+ / CMPX #$1F40 / BNE M / BRA L
make_roms "$work/busy" '\206\002\267\247\335\216\000\000\154\200\214\037\100\046\371\040\364' 17

# Pause: the picture stands still and the title says so; the frames stop
# (a run of 150 frames is still there long after three seconds); Alt+P again
# and the picture moves on, and the run ends.
if start --rom-dir "$work/busy" --frames 150; then
    key alt+p
    wait_title '^mo6box - paused$' || problem "paused title: $(title)"
    import -window "$window" "$work/paused1.png"
    sleep 4
    import -window "$window" "$work/paused2.png"
    same "$work/paused1.png" "$work/paused2.png" || problem "the picture moved while paused"
    kill -0 "$pid" 2>/dev/null || problem "the frames ran on while paused: the run ended"
    key alt+p
    wait_title '^mo6box$' || problem "title after the pause: $(title)"
    import -window "$window" "$work/resumed.png"
    same "$work/paused2.png" "$work/resumed.png" && problem "the picture stands still after the pause"
    wait_exit 20
    [ "$status" = 0 ] || problem "the run did not end after the pause (status $status)"
fi

# Warp: Alt+W runs the frames back to back (3000 frames, a minute at the
# machine's speed, end in seconds), the title says so and the options menu's
# "a donf..." radio is on; Alt+W again is the machine's speed. The checks are
# made while paused, before the warped frames run out.
radio() { import -window "$window" "$work/$1.png"; pixel "$work/$1.png" $((WIDTH / 2 - 320 + $2 * 2 + 1)) $((HEIGHT / 2 - 200 + 96 * 2 + 1)); }
# The options menu is up once its cyan background shows at picture pixel
# (25, 52).
menu_up() {
    import -window "$window" "$work/menu_up.png" &&
        [ "$(convert "$work/menu_up.png" -format "%[fx:int(255*p{$((WIDTH / 2 - 320 + 51)),$((HEIGHT / 2 - 200 + 105))}.r)],%[fx:int(255*p{$((WIDTH / 2 - 320 + 51)),$((HEIGHT / 2 - 200 + 105))}.g)],%[fx:int(255*p{$((WIDTH / 2 - 320 + 51)),$((HEIGHT / 2 - 200 + 105))}.b)]" info:)" = 0,255,255 ]
}
wait_menu() { wait_for 60 menu_up || problem "no options menu"; }
if start --rom-dir "$work/busy" --frames 3000; then
    key alt+p
    key F9
    wait_menu
    exact_on=$(radio menu_paced 35)
    fast_off=$(radio menu_paced 171)
    key Escape
    key alt+w
    wait_title '^mo6box - paused, as fast as possible$' || problem "warp title: $(title)"
    key F9
    wait_menu
    [ "$(radio menu_warp 171)" = "$exact_on" ] || problem "a donf... is not on in the options menu after Alt+W"
    [ "$(radio menu_warp 35)" = "$fast_off" ] || problem "Vitesse exacte is still on after Alt+W"
    key Escape
    key alt+w
    wait_title '^mo6box - paused$' || problem "title back at the machine's speed: $(title)"
    key alt+w
    key alt+p
    wait_exit 40
    [ "$status" = 0 ] || problem "3000 frames in warp did not end within 40 s (status $status)"
fi

# Typing while warping: a key held for a quarter of a second shows to the
# machine for five frames, not for the dozen frames it lasted; one held a
# second comes back once it is held for half a second, to repeat; Shift stays
# down as held. input_probe counts 20 ms frames.
"$probe" --warp 8 >"$work/probe.out" 2>"$work/probe.err" &
probe_pid=$!
wait_for 60 grep -q ready "$work/probe.out" || problem "the probe never got ready"
xdotool mousemove 300 200
sleep 0.3
xdotool keydown n; sleep 0.25; xdotool keyup n; sleep 0.3
xdotool keydown Shift_L; sleep 0.4; xdotool keyup Shift_L; sleep 0.3
xdotool keydown m; sleep 1; xdotool keyup m
wait $probe_pid
spans() { awk -v c="$1" '$3 == c && $2 == "down" {d = $1} $3 == c && $2 == "up" && d != "" {print $1 - d; d = ""}' \
    <(sed 's/^frame //' "$work/probe.out") | tr '\n' ' '; }
set -- $(spans 31)
[ $# = 1 ] && [ "$1" -ge 4 ] && [ "$1" -le 6 ] || problem "N held 0.25 s in warp showed for: ${*:-nothing} frames"
set -- $(spans 2A)
[ $# = 1 ] && [ "$1" -ge 15 ] || problem "Shift held 0.4 s in warp showed for: ${*:-nothing} frames"
set -- $(spans 32)
[ $# = 2 ] && [ "$1" -le 6 ] && [ "$2" -ge 15 ] || problem "M held 1 s in warp showed for: ${*:-nothing} frames (a tap, then the hold)"
[ $fail = 0 ] || cat "$work/probe.out"

# A still picture (bitmap 16, palette 0..3 black, red, green, blue, border
# green; the program of machine_window_test.sh) for the scale keys, full
# screen and the screenshot key.
{
    printf '\206\000\267\247\333\216\361\000\306\010\246\200\267\247\332\132\046\370\266\361\010\267\247\334'
    printf '\206\004\267\247\302\206\041\267\247\300\206\002\267\247\335\216\000\000\314\001\001\355\201'
    printf '\214\037\100\045\371\216\000\000\314\060\060\355\201\214\000\050\045\371\206\040\267\247\300'
    printf '\216\000\000\314\043\043\355\201\214\037\100\045\371\206\167\267\120\000\040\376'
    fill $((256 - 90)) '\022'
    printf '\000\000\017\000\360\000\000\017\173'
} >"$work/still_program"
make_roms "$work/still" "" 0
{ cat "$work/still_program"; fill $((4094 - 265)) '\022'; printf '\360\000'; } >"$work/still/mon_0.bin"
"$mo6box" --rom-dir "$work/still" --headless --frames 12 --screenshot "$work/expected.png" >/dev/null ||
    problem "no headless picture"
green="srgb(0,255,0)"

# The picture at a whole scale s, centred in a w x h shot, the border green.
check_shot() {
    local shot=$1 s=$2 w=$3 h=$4 what=$5
    local x=$(((w - 320 * s) / 2)) y=$(((h - 200 * s) / 2))
    convert "$work/expected.png" -scale "$((s * 100))%" "$work/expected_$s.png"
    convert "$shot" -crop "$((320 * s))x$((200 * s))+$x+$y" +repage "$work/crop.png"
    same "$work/expected_$s.png" "$work/crop.png" || problem "$what: not the picture at scale $s (see $shot)"
    for spot in "0 0" "$((w - 1)) $((h - 1))" "$((x / 2)) $((h / 2))" "$((w - 1 - x / 2)) $((h / 2))" \
        "$((w / 2)) $((y / 2))" "$((w / 2)) $((h - 1 - y / 2))"; do
        set -- $spot
        [ "$(pixel "$shot" "$1" "$2")" = "$green" ] || problem "$what: border at ($1, $2) is $(pixel "$shot" "$1" "$2")"
    done
}

if start --rom-dir "$work/still" --scale 1; then
    import -window "$window" "$work/scale1.png"
    check_shot "$work/scale1.png" 1 "$WIDTH" "$HEIGHT" "scale 1"
    size1="${WIDTH}x$HEIGHT"
    # The picture and its border, 32 x 28 pixels each side: nothing more.
    [ "$size1" = 384x256 ] || problem "the scale 1 window is $size1, not 384x256"
    key alt+equal 1.5
    window=$(xdotool search --name '^mo6box$' | head -1)
    geometry
    [ "${WIDTH}x$HEIGHT" = 768x512 ] || problem "Alt+= from scale 1 gave a ${WIDTH}x$HEIGHT window"
    import -window "$window" "$work/scale2.png"
    check_shot "$work/scale2.png" 2 "$WIDTH" "$HEIGHT" "Alt+="
    # 1152 x 768 does not fit the 1024 x 768 display: the window stays.
    key alt+equal 1
    geometry
    [ "${WIDTH}x$HEIGHT" = 768x512 ] || problem "Alt+= past the display's size gave ${WIDTH}x$HEIGHT"
    title | grep -q "does not fit" || problem "no word in the title of the scale that does not fit: $(title)"
    key alt+minus 1.5
    # The library put the pointer in the middle of the larger window, which
    # is outside the smaller one.
    refocus
    geometry
    [ "${WIDTH}x$HEIGHT" = "$size1" ] || problem "Alt+- gave ${WIDTH}x$HEIGHT, not $size1"
    import -window "$window" "$work/scale1_again.png"
    check_shot "$work/scale1_again.png" 1 "$WIDTH" "$HEIGHT" "Alt+- to scale 1"
    # The debugger's console needs 640 x 400: at scale 1 the window grows
    # while it shows, and is the picture's again once it is left.
    size_is() { geometry; [ "${WIDTH}x$HEIGHT" = "$1" ]; }
    key F10
    wait_for 60 size_is 672x496 || problem "the debugger at scale 1 has a ${WIDTH}x$HEIGHT window, not 672x496"
    key q
    wait_for 60 size_is "$size1" || problem "after the debugger the scale 1 window is ${WIDTH}x$HEIGHT, not $size1"

    # Full screen: 1024 x 768 at scale 3 (960 x 600), centred, green around.
    key F11 1.5
    import -window root "$work/full.png"
    check_shot "$work/full.png" 3 1024 768 "full screen"
    key F11 1.5
    refocus
    geometry
    [ "${WIDTH}x$HEIGHT" = "$size1" ] || problem "back from full screen: ${WIDTH}x$HEIGHT, not $size1"
    import -window "$window" "$work/back.png"
    check_shot "$work/back.png" 1 "$WIDTH" "$HEIGHT" "back from full screen"
    key alt+Return 1.5
    import -window root "$work/full2.png"
    check_shot "$work/full2.png" 3 1024 768 "Alt+Enter"
    key alt+Return 1.5
    refocus

    # The screenshot key: no Pictures folder, so the data directory.
    key F12
    key F12
    shots=$HOME/.local/share/mo6box/screenshots
    [ -f "$shots/mo6box-0001.png" ] && same "$shots/mo6box-0001.png" "$work/expected.png" ||
        problem "F12 wrote no mo6box-0001.png of the picture in $shots: $(ls "$shots" 2>&1)"
    [ -f "$shots/mo6box-0002.png" ] || problem "the second F12 wrote no mo6box-0002.png"
    title | grep -qF "$shots/mo6box-0002.png" || problem "the title does not say where: $(title)"
    kill -0 "$pid" 2>/dev/null || problem "the program ended: $(cat "$work/err")"
    stop
fi
# --fullscreen starts on the whole display; F11 then gives the window of
# the scale asked for.
if start --rom-dir "$work/still" --fullscreen --scale 2; then
    import -window root "$work/start_full.png"
    check_shot "$work/start_full.png" 3 1024 768 "--fullscreen"
    key F11 1.5
    refocus
    geometry
    [ "${WIDTH}x$HEIGHT" = 768x512 ] || problem "F11 after --fullscreen gave ${WIDTH}x$HEIGHT, not the scale 2 window"
    kill -0 "$pid" 2>/dev/null || problem "the program ended: $(cat "$work/err")"
    stop
fi
[ $fail = 0 ] && echo "hotkeys: ok"
exit $fail
