#!/bin/bash
# The free firmware's JOY screen in the window follows a pad played on the
# keypad and the mouse buttons, as they are pressed and let go. Each state
# must show the picture a headless run draws with the same lines held (the
# right mouse button presses joystick 0's down line, as keypad 2 does); the
# window's shots stay in WORK.
set -u
mo6box=$(realpath "$1")
roms=$(dirname "$mo6box")/roms
work=$2
prog_pid=
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
trap 'xdotool keyup KP_Begin KP_Next KP_Add 2>/dev/null; xdotool mouseup 3 2>/dev/null; stop_program $prog_pid' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
fail=0

# expected NAME KEYS...: the JOY screen headless with those keypad keys held.
expected() {
    local name=$1
    shift
    {
        echo "60 type joy"
        echo "84 tap RETURN"
        [ $# -gt 0 ] && echo "130 press $*"
    } >"$work/$name.keys"
    (cd "$roms" && ../mo6box --headless --frames 150 --keys "$work/$name.keys" \
        --screenshot "$work/$name.headless.png") >/dev/null 2>&1 &&
        convert "$work/$name.headless.png" -scale 200% "$work/$name.expected.png"
}
expected idle && expected stick KP5 KP3 KP_PLUS && expected right_button KP2 ||
    { echo "FAIL: no headless pictures"; exit 1; }

# The picture at scale 2 sits at (64, 56) of the window.
shows() {
    convert "$2" -crop 640x400+64+56 +repage "$2.picture.png" && same_as "$work/$1.expected.png" "$2.picture.png"
}
check() {  # NAME WHAT
    if ! wait_shot "$WINDOW" "$work/$1.window.png" shows "$1"; then
        compare -metric AE "$work/$1.expected.png" "$work/$1.window.png.picture.png" null: 2>"$work/diff" || true
        echo "FAIL: the JOY screen does not show $2 ($(cat "$work/diff") pixels differ)"
        fail=1
    fi
}

(cd "$roms" && exec ../mo6box) </dev/null >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
xdotool mousemove --window "$WINDOW" 384 256
sleep 0.5
xdotool type --delay 150 joy; xdotool key Return
check idle "every line let go"
# Keypad 5 and 3 (joystick 0's up and right) and keypad plus (joystick 1's
# fire), the keypad without Num Lock.
xdotool keydown KP_Begin KP_Next KP_Add
check stick "joystick 0 up and right and joystick 1's fire held"
xdotool keyup KP_Begin KP_Next KP_Add
check idle "the keypad let go"
xdotool mousedown 3
check right_button "the right mouse button held"
xdotool mouseup 3
check idle "the mouse button let go"
kill -0 $prog_pid 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/err"; fail=1; }
[ $fail = 0 ] && echo "firmware JOY window: ok"
exit $fail
