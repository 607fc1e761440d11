# With no ./k7 of the user's own, the tape chooser opens in the demo media's
# folder (the build tree's media/), which holds the demo tape and the demo
# cartridge: only the tape is listed, under the parent folder (shot:
# chooser.png), and its bare name typed there inserts it, as the picture's
# message and the title say.
. "$(dirname "$0")/menus_lib.sh"
. "$(dirname "$0")/menus_chooser_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
start
open_tape_chooser
sleep 0.5
shot "$WORK/chooser.png"
rows=$(list_rows "$WORK/chooser.png")
[ "$rows" = 2 ] || fail "the demo folder lists $rows rows, not ../ and the tape alone: see $WORK/chooser.png"
xdotool type --window "$WINDOW" --delay 60 demo.k7
sleep 0.3
key Return
title_says "tape inserted: demo (" ||
    fail "the demo tape was not found in the chooser's first folder: $(xdotool getwindowname "$WINDOW"); $(cat "$WORK/err")"
echo ok
