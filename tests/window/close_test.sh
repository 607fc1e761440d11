#!/bin/bash
# The window's close button ends the program as the main menu's quit does,
# with status 0 (run_xvfb.sh gives it a display).
set -u
mo6box=$(realpath "$1")
work=$2
close=$3
roms=$(dirname "$mo6box")/roms
(cd "$roms" && exec "$mo6box") </dev/null >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 50); do
    "$close" mo6box 2>/dev/null && break
    sleep 0.1
done
for _ in $(seq 1 50); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
    echo "FAIL: the program did not end when its window was closed"
    exit 1
fi
wait $pid
status=$?
[ $status = 0 ] || { echo "FAIL: status $status after closing the window"; cat "$work/err"; exit 1; }
echo "close button: ok"
