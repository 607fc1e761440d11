#!/bin/bash
# Runs one window test on an Xvfb display of its own: the server picks a free
# display number itself (-displayfd), so tests can run side by side.
# Usage: run_xvfb.sh TEST.sh PROGRAM WORKDIR [MORE ARGUMENTS OF THE TEST]
set -u
test_script=$1
work=$3
for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
export DISPLAY=":$(head -1 "$work/display")"
# Never the settings, ROM images or pictures of the user running the tests.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    XDG_STATE_HOME="$work/home/state"
mkdir -p "$HOME"
# The menus' language goes by the locale: French, the texts the tests read,
# unless a test sets another.
export LC_ALL=C
# A sound device that opens and plays into nothing: without one the program
# says so, on the picture and the error stream, which the tests read. A test
# of the sound sets its own.
printf 'pcm.!default { type null }\n' >"$work/alsa-null.conf"
export ALSA_CONFIG_PATH="$work/alsa-null.conf"
# In the sanitizer build: the library's X11 and sound modules are unloaded at
# exit and what they still hold is reported as leaks of unknown modules. Our
# own code's leaks are the unit tests' business.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# The test runs in a process group of its own, so that whatever it leaves
# running is ended (and waited for) while the server is still up.
setsid bash "$test_script" "$2" "$work" "${@:4}" &
test_pid=$!
wait $test_pid
status=$?
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
for pid in $(pgrep -g "$test_pid" 2>/dev/null); do
    stop_program "$pid"
done
exit $status
