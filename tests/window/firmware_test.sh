#!/bin/bash
# `make run` under Xvfb: from build/roms, with no flags, the window opens on
# the free firmware's title screen. The title and hint lines must be the
# ones a headless run draws (the prompt's cursor blinks, so it is left out).
set -u
mo6box=$(realpath "$1")
roms=$(dirname "$mo6box")/roms
work=$(mktemp -d)
prog_pid=
xvfb_pid=
trap '[ -n "$prog_pid" ] && kill $prog_pid 2>/dev/null; [ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT

for d in $(seq 191 240); do
  [ -e /tmp/.X11-unix/X$d ] || [ -e /tmp/.X$d-lock ] && continue
  Xvfb :$d -screen 0 1024x768x24 -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  sleep 0.5
  if kill -0 $xvfb_pid 2>/dev/null; then export DISPLAY=:$d; break; fi
done
[ -n "${DISPLAY:-}" ] || { echo "no Xvfb display"; exit 1; }

# The command of `make run`.
(cd "$roms" && exec ../mo6box) </dev/null >"$work/out" 2>"$work/err" &
prog_pid=$!
sleep 2.5
import -window root "$work/window.png"
(cd "$roms" && ../mo6box --headless --frames 47 --screenshot "$work/expected.png") >/dev/null 2>&1

fail=0
kill -0 $prog_pid 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/err"; fail=1; }
# The picture at scale 2 sits at (64, 56) of the window; its first two text
# rows are 32 lines high there.
convert "$work/window.png" -crop 640x32+64+56 +repage "$work/title.png"
convert "$work/expected.png" -scale 200% -crop 640x32+0+0 +repage "$work/expected_title.png"
compare -metric AE "$work/expected_title.png" "$work/title.png" null: 2>"$work/diff" || true
[ "$(cat "$work/diff")" = 0 ] || { echo "FAIL: the window does not show the title screen ($(cat "$work/diff") pixels differ)"; fail=1; }
[ $fail = 0 ] && echo "firmware window: ok"
exit $fail
