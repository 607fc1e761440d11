#!/bin/bash
# Runs input_probe under its own Xvfb and types at it with xdotool, then the
# program itself on a monitor that waits for a key, a joystick line and a
# mouse button.
set -u
mo6box=$1 work=$2 probe=$3 tool=$4
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
probe_pid= run_pid=
trap 'stop_program $probe_pid $run_pid' EXIT

fail=0
run_probe() {  # layout, seconds, the xdotool steps as a function name, a key script
  setxkbmap -layout "$1"
  "$probe" "$2" ${4:-} >"$work/out" 2>"$work/err" &
  probe_pid=$!
  wait_for 60 grep -q ready "$work/out" || { echo "FAIL: the probe never got ready"; cat "$work/err"; fail=1; }
  sleep 0.3
  xdotool mousemove 300 200
  sleep 0.2
  $3
  wait $probe_pid
}

expect() {  # pattern, what
  if ! grep -Eq "$1" "$work/out"; then echo "FAIL: $2 (no line matching '$1')"; fail=1; fi
}
reject() {
  if grep -Eq "$1" "$work/out"; then echo "FAIL: $2 (a line matches '$1')"; fail=1; fi
}

us_steps() {
  xdotool keydown Up; sleep 0.2; xdotool keyup Up; sleep 0.2
  xdotool keydown KP_Divide; sleep 0.2; xdotool keyup KP_Divide; sleep 0.2
  xdotool keydown slash; sleep 0.2; xdotool keyup slash; sleep 0.2
  xdotool key n; sleep 0.3                      # taps: press and release at once
  xdotool key n; sleep 0.3
  xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.2
  xdotool click 3; sleep 0.2
}
run_probe us 12 us_steps
cat "$work/out" >"$work/us.log"
expect 'down C8' "Up arrow is the E0 twin of 0x48"
expect 'down 48' "Up arrow counts for 0x48"
expect 'down B5' "keypad slash is 0xB5"
expect 'down 35' "keypad slash counts for 0x35"
expect 'down 31' "N is 0x31"
expect 'mouse 2 1' "left button down"
expect 'mouse 4 0' "left button up"
expect 'mouse 8 2' "right button down"
expect 'mouse 16 0' "right button up"
# The slash on the main block is 0x35 alone: 0xB5 goes down exactly once.
[ "$(grep -c 'down B5' "$work/out")" = 1 ] || { echo "FAIL: main slash set 0xB5"; fail=1; }
# The taps of N: each down for at least one whole frame after the one it
# came in. A tap that lands between the probe's last look in a frame and the
# frame's end is first seen in the next frame, so it can show one frame
# shorter; of two taps at least one shows the whole length.
taps=$(awk '/down 31/{d=$2} /up 31/{if (d != "") print $2 - d; d=""}' "$work/out" | tr '\n' ' ')
set -- $taps
if [ $# -ne 2 ] || [ "$1" -lt 1 ] || [ "$2" -lt 1 ] || { [ "$1" -lt 2 ] && [ "$2" -lt 2 ]; }; then
  echo "FAIL: taps of N seen for ${taps:-no} frames"; fail=1
fi

# A French layout: keys still count by position (the key labelled A there
# sits where Q is on a US keyboard).
fr_steps() { xdotool keydown a; sleep 0.2; xdotool keyup a; sleep 0.2; }
printf '80 press F12\n85 release F12\n' >"$work/keys"
run_probe fr 5 fr_steps "$work/keys"
expect 'down 10' "French A is the key at the Q position"
reject 'down 1E' "French A read by its legend"
expect '^frame 80 down 58' "scripted F12 in the window"
expect '^frame 85 up 58' "scripted F12 let go"

# The whole way: the window program, its machine waiting for N, then joystick
# 0 down (the Down arrow), then the left button; it stores 0x42 at 0x2000.
setxkbmap -layout us
mkdir "$work/roms"
"$tool" input-roms "$work/roms" || exit 1
"$mo6box" --rom-dir "$work/roms" --frames 10000 --exit-on 2000=42 </dev/null >"$work/run.out" 2>"$work/run.err" &
run_pid=$!
wait_window $run_pid || { echo "FAIL: no window"; cat "$work/run.err"; exit 1; }
xdotool mousemove 300 200
wait_settled "$WINDOW" "$work/run.png" || { echo "FAIL: the picture did not settle"; exit 1; }
# Each held until the machine has taken it: its border changes colour at
# each step.
border() {
  import -window "$WINDOW" "$work/border.png" && convert "$work/border.png" -format "%[pixel:p{2,2}]" info:
}
border_moved() { [ "$(border)" != "$1" ]; }
step() {  # what, the xdotool press, the xdotool release
  local before
  before=$(border)
  xdotool $2
  wait_for 60 border_moved "$before" || { echo "FAIL: the machine did not take $1"; fail=1; }
  xdotool $3
}
step N "keydown n" "keyup n"
step Down "keydown Down" "keyup Down"
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
program_ended() { ! kill -0 $run_pid 2>/dev/null; }
wait_for 60 program_ended || stop_program $run_pid
wait $run_pid
status=$?
[ $status = 0 ] || { echo "FAIL: the machine saw no N, Down and left button (status $status)"; cat "$work/run.err"; fail=1; }

[ $fail = 0 ] || { echo "--- US run:"; cat "$work/us.log"; echo "--- FR run:"; cat "$work/out"; cat "$work/err"; }
exit $fail
