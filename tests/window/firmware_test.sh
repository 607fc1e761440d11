#!/bin/bash
# `make run` under Xvfb (run_xvfb.sh gives it a display): from build/roms,
# with no flags, the window opens on the free firmware's title screen. The
# title and hint lines must be the ones a headless run draws (the prompt's
# cursor blinks, so it is left out).
set -u
mo6box=$(realpath "$1")
roms=$(dirname "$mo6box")/roms
work=$2
prog_pid=
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
trap 'stop_program $prog_pid' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
(cd "$roms" && ../mo6box --headless --frames 47 --screenshot "$work/expected.png") >/dev/null 2>&1
convert "$work/expected.png" -scale 200% -crop 640x32+0+0 +repage "$work/expected_title.png"
# The picture at scale 2 sits at (64, 56) of the window; its first two text
# rows are 32 lines high there.
shows_title() {
    convert "$1" -crop 640x32+64+56 +repage "$work/title.png" && same_as "$work/expected_title.png" "$work/title.png"
}

# The command of `make run`.
(cd "$roms" && exec ../mo6box) </dev/null >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
fail=0
if ! wait_shot root "$work/window.png" shows_title; then
    compare -metric AE "$work/expected_title.png" "$work/title.png" null: 2>"$work/diff" || true
    echo "FAIL: the window does not show the title screen ($(cat "$work/diff") pixels differ)"
    fail=1
fi
kill -0 $prog_pid 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/err"; fail=1; }
[ $fail = 0 ] && echo "firmware window: ok"
exit $fail
