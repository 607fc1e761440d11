#!/bin/bash
# Keys typed in a menu, or still held as it closes, never reach the machine
# (run_xvfb.sh gives the test a display). The machine of window_tool's
# input-roms waits for N, then joystick 0 down, then the left button, and
# then stores 0x42 at 0x2000, which ends the run.
set -u
mo6box=$1 work=$2 tool=$3
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
pid=
trap 'xdotool keyup n 2>/dev/null; stop_program $pid' EXIT
mkdir -p "$work/roms"
"$tool" input-roms "$work/roms" || exit 1
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
# Frames enough that the run outlasts a slow machine's waits below: it ends
# at once on 0x42, and only then.
"$mo6box" --rom-dir "$work/roms" --frames 10000 --exit-on 2000=42 </dev/null >"$work/out" 2>"$work/err" &
pid=$!
wait_window $pid || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
xdotool mousemove 300 200
wait_settled "$WINDOW" "$work/machine.png" || { echo "FAIL: the picture did not settle"; exit 1; }

# N pressed in the main menu and held while Escape closes it, then the rest
# of the machine's sequence: the machine must not take that N.
xdotool key Escape
wait_shot "$WINDOW" "$work/menu.png" differs_from "$work/machine.png" || { echo "FAIL: no main menu"; exit 1; }
wait_settled "$WINDOW" "$work/menu.png" || { echo "FAIL: the menu did not settle"; exit 1; }
xdotool keydown n; sleep 0.3
xdotool key Escape
wait_shot "$WINDOW" "$work/closed.png" same_as "$work/machine.png" || { echo "FAIL: the menu did not close"; exit 1; }
xdotool keydown Down; sleep 0.3; xdotool keyup Down; sleep 0.2
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.2
xdotool keyup n; sleep 1
if ! kill -0 $pid 2>/dev/null; then
    echo "FAIL: the machine took the N held over from the menu"
    exit 1
fi

# A real N now: the machine goes on and ends the run.
xdotool key n; sleep 0.3
xdotool keydown Down; sleep 0.3; xdotool keyup Down; sleep 0.2
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
program_ended() { ! kill -0 $pid 2>/dev/null; }
if ! wait_for 60 program_ended; then
    echo "FAIL: the machine did not see the N typed after the menu"
    exit 1
fi
wait $pid
status=$?
pid=
[ $status = 0 ] || { echo "FAIL: status $status"; cat "$work/err"; exit 1; }
echo "held keys: ok"
