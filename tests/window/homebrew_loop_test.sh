#!/bin/bash
# README's homebrew loop in the real window under Xvfb: the demo cartridge
# assembled with its symbols, started with --break on a label and --watch;
# a step, a watchpoint set by name that stops at its store; the source
# changed and assembled again: the cartridge comes back in with the points
# kept, and the watchpoint stops the new one too.
# Usage: homebrew_loop_test.sh MO6BOX WORK MO6ASM FIRMWARE_DIR ROM_DIR
set -u
mo6box=$(realpath "$1")
work=$2
mo6asm=$(realpath "$3")
firmware=$(realpath "$4")
roms=$(realpath "$5")
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
prog_pid=
trap 'stop_program $prog_pid' EXIT

key() { xdotool key "$1"; sleep 0.3; }
fail() { echo "FAIL: $1"; cat "$work/err"; exit 1; }
count() { grep -c -- "$1" "$work/console.log" 2>/dev/null; }
logged_times() { [ "$(count "$1")" -ge "$2" ]; }
assemble() { "$mo6asm" -I "$firmware" "$work/demo_cart.asm" --m5 "$work/demo.m5" --symbols "$work/demo.sym"; }

cp "$firmware/demo_cart.asm" "$work/"
assemble || fail "the demo cartridge does not assemble"
(cd "$work" && exec "$mo6box" --rom-dir "$roms" --cart demo.m5 --symbols demo.sym --break band_colour --watch \
    --console-log console.log) >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || fail "no window"
xdotool mousemove 300 200
wait_for 60 logged_times "execution at B039 (point 1)" 1 || fail "no stop at band_colour"
key s
wait_for 60 logged_times "PC : b03d" 1 || fail "the step did not move on"
key k
wait_for 60 logged_times "Breakpoints and watchpoints" 1 || fail "no list of points"
xdotool type '!1'
key Return
xdotool type 'w CART_MARK'
key Return
wait_for 60 logged_times " 2 w  2400 (0 hits)" 1 || fail "the watchpoint by name is not in the list"
key Return
key q
wait_for 60 logged_times "store of C5 at 2400 (point 2)" 1 || fail "the watchpoint did not stop at the store"
key q
# The greeting changed, assembled again over the cartridge and its symbols.
sed -i 's/Hello from the mo6box demo cartridge./Hello again, changed and reloaded./' "$work/demo_cart.asm"
assemble || fail "the changed cartridge does not assemble"
wait_for 60 logged_times "store of C5 at 2400 (point 2)" 2 || fail "no stop in the reloaded cartridge"
# The point switched off stays off: no stop at band_colour after the first
# store's.
last_band=$(grep -n "execution at B039" "$work/console.log" | tail -1 | cut -d: -f1)
first_store=$(grep -n "store of C5 at 2400" "$work/console.log" | head -1 | cut -d: -f1)
[ "$last_band" -lt "$first_store" ] || fail "the point switched off stopped again"
kill -0 $prog_pid 2>/dev/null || fail "the program ended"
key q
echo "homebrew loop window: ok"
