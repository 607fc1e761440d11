#!/bin/bash
# F10 in the real window under Xvfb: the debugger's console is drawn in the
# window, a run that never ends stops on Escape, and q gives the emulated
# screen back, redrawn as it was.
set -u
mo6box=$(realpath "$1")
work=$2
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
prog_pid=
trap 'stop_program $prog_pid' EXIT

# ROM images: everything 0xFF but the monitor, which loops at F000 (BRA *)
# with interrupts masked. The screen shows the RAM's start-up pattern.
rom() { head -c "$2" /dev/zero | tr '\0' '\377' >"$work/$1"; }
rom b128.bin 16384; rom extramon.bin 16384; rom b01.bin 12288; rom prefs.bin 12288
for m in mon_0.bin mon_1.bin; do
  { printf '\x20\xfe'; head -c 4092 /dev/zero | tr '\0' '\022'; printf '\xf0\x00'; } >"$work/$m"
done

# An S-record file that clears the first eight lines of screen memory: loaded
# from the console while the text screen is up, it shows only once q has
# redrawn the picture.
for a in $(seq 0 16 304); do
  printf 'S113%04X%s00\n' $a 00000000000000000000000000000000
done >"$work/clear.s19"

source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
key() { xdotool key "$1"; sleep 0.3; }
colour_count() {  # image, colour: how many pixels have it
  convert "$work/$1.png" -format %c histogram:info:- | awk -v c="$2" 'toupper($0) ~ c {sum += $1} END {print sum + 0}'
}
# The whole screen (the window sits at its top left) as NAME.png once it
# passes the given check, or the test fails with WHAT.
shot_when() {  # name, what, check...
  local name=$1 what=$2
  shift 2
  wait_shot root "$work/$name.png" "$@" || { echo "FAIL: $what"; cat "$work/err"; exit 1; }
}

# The same load in a headless run gives the picture the window must show.
printf '3 tap F10\n3 console lclear.s19\\n  q\n' >"$work/keys"
(cd "$work" && "$mo6box" --headless --keys keys --frames 10 --screenshot expected.png) >/dev/null 2>&1
convert "$work/expected.png" -scale 200% "$work/expected_2x.png"
# The picture at scale 2, centred in the 768 x 512 window at the top left.
shows_expected() {
  convert "$1" -crop 640x400+64+56 +repage "$work/back_picture.png" &&
    same_as "$work/expected_2x.png" "$work/back_picture.png"
}

(cd "$work" && exec "$mo6box" --scale 2) >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
xdotool mousemove 300 200
wait_settled root "$work/machine.png" || { echo "FAIL: the picture did not settle"; exit 1; }
key F10
shot_when console "no debugger console" differs_from "$work/machine.png"
wait_settled root "$work/console.png" || { echo "FAIL: the console did not settle"; exit 1; }
key u
shot_when running "the run shows no running line" differs_from "$work/console.png"
key Escape       # stops the run that never meets its condition
# The same console but for its cycle counter (row 10, at y 56 + 9 * 16),
# which has counted the run.
same_but_counter() {  # expected, shot
  convert "$1" -fill black -draw 'rectangle 64,200 383,215' "$work/expected_masked.png" &&
    convert "$2" -fill black -draw 'rectangle 64,200 383,215' "$work/shot_masked.png" &&
    same_as "$work/expected_masked.png" "$work/shot_masked.png"
}
shot_when stopped "the console did not come back after Escape" same_but_counter "$work/console.png"
key m
shot_when manager "no memory manager" differs_from "$work/stopped.png"
wait_settled root "$work/manager.png" || { echo "FAIL: the memory manager did not settle"; exit 1; }
key q
key l; xdotool type clear.s19; key Return; key space; key space
key q
shot_when back "the picture after q is not the machine's with the load" shows_expected

fail=0
kill -0 $prog_pid 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/err"; fail=1; }
yellow_console=$(colour_count console "#FFFF55")
yellow_machine=$(colour_count machine "#FFFF55")
[ "$yellow_console" -gt 500 ] || { echo "FAIL: no register block in yellow ($yellow_console pixels)"; fail=1; }
[ "$yellow_machine" -lt "$yellow_console" ] || { echo "FAIL: the console did not replace the picture"; fail=1; }
# The memory manager's map box: the console is drawn at scale 1 at (64, 56),
# cells of 8 x 16. The frame's lines must join from cell to cell: row 2's
# horizontal line (y 7 of the cell) runs white from the corner of column 1
# to the corner of column 80, and column 1's bar runs white down rows 3..7.
only_colour() {  # image, geometry, colour
  local c
  c=$(convert "$work/$1.png" -crop "$2" +repage -format %c histogram:info:- | wc -l)
  [ "$c" = 1 ] && convert "$work/$1.png" -crop "$2" +repage -format %c histogram:info:- | grep -qi "$3"
}
only_colour manager 633x1+67+79 "#FFFFFF" || { echo "FAIL: the top line of the map box is broken"; fail=1; }
only_colour manager 1x80+67+88 "#FFFFFF" || { echo "FAIL: the left bar of the map box is broken"; fail=1; }
only_colour manager 1x16+67+168 "#55FF55" || { echo "FAIL: the bank line is not light green"; fail=1; }

compare -metric AE "$work/machine.png" "$work/back.png" null: 2>"$work/d3" || true
[ "$(cat "$work/d3")" != 0 ] || { echo "FAIL: the load into screen memory does not show"; fail=1; }
[ $fail = 0 ] && echo "debugger window: ok"
exit $fail
