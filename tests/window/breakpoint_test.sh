#!/bin/bash
# A breakpoint by name in the real window under Xvfb: F10, k, the name of a
# label from a symbol file, back and q; the machine runs on and stops there
# by itself, the console showing why, with the label's row in its listing.
set -u
mo6box=$(realpath "$1")
work=$2
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
prog_pid=
trap 'stop_program $prog_pid' EXIT

rom() { head -c "$2" /dev/zero | tr '\0' '\377' >"$work/$1"; }
rom b128.bin 16384; rom extramon.bin 16384; rom b01.bin 12288; rom prefs.bin 12288
# F000 LDX #0; F003 LEAX 1,X; F005 CMPX #$4000; F008 BNE F003; F00A JSR target;
# F00D BRA F000; F010 target: NOP; F011 RTS. The call comes every few
# frames, so only a point that fires while the machine runs stops there.
program='\x8e\x00\x00\x30\x01\x8c\x40\x00\x26\xf9\xbd\xf0\x10\x20\xf1\x12\x39'
for m in mon_0.bin mon_1.bin; do
  { printf "$program"; head -c $((4094 - 17)) /dev/zero | tr '\0' '\022'; printf '\xf0\x00'; } >"$work/$m"
done
printf '; the loop\nF000 loop\nF010 target\n' >"$work/prog.sym"

key() { xdotool key "$1"; sleep 0.3; }
fail() { echo "FAIL: $1"; cat "$work/err"; exit 1; }
logged() { grep -q -- "$1" "$work/console.log" 2>/dev/null; }

(cd "$work" && exec "$mo6box" --scale 2 --symbols prog.sym --console-log console.log) >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || fail "no window"
xdotool mousemove 300 200
wait_settled root "$work/machine.png" || fail "the picture did not settle"
key F10
wait_for 60 logged "F10: stopped at" || fail "no debugger console"
key k
wait_for 60 logged "Breakpoints and watchpoints" || fail "no list of points"
xdotool type target
key Return
wait_for 60 logged " 1 x  F010 (0 hits)" || fail "the point by name is not in the list"
key Return
key q
wait_for 60 logged "execution at F010 (point 1)" || fail "the machine did not stop at the point"
logged "target:" || fail "no label row in the listing"
logged "PC : f010" || fail "the console does not stand at the point"
kill -0 $prog_pid 2>/dev/null || fail "the program ended"
echo "breakpoint window: ok"
