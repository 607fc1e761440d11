#!/bin/bash
# The window's close button ends the program as the main menu's quit does,
# with status 0, also while a menu or the debugger is open (run_xvfb.sh gives
# it a display).
set -u
mo6box=$(realpath "$1")
work=$2
close=$3
roms=$(dirname "$mo6box")/roms
(cd "$roms" && exec "$mo6box") </dev/null >"$work/out" 2>"$work/err" &
pid=$!
# The window's name shows as soon as the window exists, a moment before the
# program listens to its close button, and a loaded machine can take many
# seconds to get there: the close is asked again every half second until the
# program ends or thirty seconds have passed.
for _ in $(seq 1 60); do
    kill -0 $pid 2>/dev/null || break
    "$close" mo6box 2>/dev/null
    sleep 0.5
done
if kill -0 $pid 2>/dev/null; then
    echo "FAIL: the program did not end when its window was closed"
    exit 1
fi
wait $pid
status=$?
[ $status = 0 ] || { echo "FAIL: status $status after closing the window"; cat "$work/err"; exit 1; }
echo "close button: ok"

# With the main menu open the close button ends the program all the same:
# the menu closes as with Escape.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
start
open_main_menu
"$close" mo6box || fail "no window to close"
wait_exit 30
[ "$STATUS" = 0 ] || fail "status $STATUS after closing the window over the main menu"
echo "close button over a menu: ok"

# In the debugger, with the memory manager waiting for a file name: every
# level backs out as with Escape, and the program ends.
start
key F10
wait_change "$WORK/console.png" "$WORK/start.png" || fail "no debugger console"
key m
key l
"$close" mo6box || fail "no window to close"
wait_exit 30
[ "$STATUS" = 0 ] || fail "status $STATUS after closing the window over the debugger"
echo "close button over the debugger: ok"
