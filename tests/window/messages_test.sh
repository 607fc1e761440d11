#!/bin/bash
# Messages on the picture: each action of the emulator's keys and menus says
# what it did in a line over the picture's bottom left corner, for about
# three seconds (pause for as long as it lasts); the title keeps the name
# and state; a screenshot never holds the line. Shots of each message are
# kept in the work directory (msg_*.png).
. "$(dirname "$0")/menus_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
cp "$(dirname "$MO6BOX")"/roms/*.bin "$WORK/roms/"
mkdir -p "$WORK/run/k7"
cp "$(dirname "$MO6BOX")/media/demo.k7" "$WORK/run/k7/"
# The free firmware's cursor blinks, so the picture never settles: the
# prompt is up once the title line's cyan shows.
mkdir -p "$WORK/run"
(cd "$WORK/run" && exec "$MO6BOX" --rom-dir "$WORK/roms" </dev/null >"$WORK/out" 2>"$WORK/err") &
PID=$!
wait_window $PID || fail "no window: $(cat "$WORK/err")"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
wait_pixel "$WORK/start.png" 2 2 198,255,255 || fail "no prompt: see $WORK/start.png"
# Again, now that the library's own move of the pointer to the middle of
# its new window is surely done.
xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
BLACK=0,0,0
# Inside the line's black box, where the free firmware's screen is blue.
box_x=4 box_y=185
ground=$(pixel "$WORK/start.png" "$(window_x $box_x)" "$(window_y $box_y)")
[ "$ground" != $BLACK ] || fail "the prompt's picture is black where the message goes"
# Held a fifth of a second, as a hand does: a loaded machine can be slow to
# see a shorter press.
chord() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}
title() { xdotool getwindowname "$WINDOW"; }
title_has() { title | grep -q -- "$1"; }
# message NAME TEXT: the title names TEXT (unless empty) and the picture shows the line,
# shot into msg_NAME.png; then the line goes again.
message() {
    [ -z "$2" ] || wait_for 30 title_has "$2" || fail "$1: the title says \"$(title)\", not \"$2\""
    wait_pixel "$WORK/msg_$1.png" $box_x $box_y $BLACK || fail "$1: no message on the picture: see $WORK/msg_$1.png"
    [ "${3:-}" = stays ] && return
    wait_pixel "$WORK/gone_$1.png" $box_x $box_y "$ground" || fail "$1: the message stays: see $WORK/gone_$1.png"
}

chord alt+p
message pause "mo6box - paused" stays
sleep 4
shot "$WORK/paused_later.png"
[ "$(pixel "$WORK/paused_later.png" "$(window_x $box_x)" "$(window_y $box_y)")" = $BLACK ] ||
    fail "the pause's message went while paused"
chord alt+p
wait_pixel "$WORK/gone_pause.png" $box_x $box_y "$ground" || fail "the pause's message stays after the pause"
chord alt+w
message warp "as fast as possible"
chord alt+w
message speed "the machine's own speed"
chord alt+r
message reset "mo6box - reset"
chord alt+shift+r
message hard_reset "hard reset"
chord F12
message screenshot "screenshot .*mo6box-0001.png"
shot_file=$HOME/data/mo6box/screenshots/mo6box-0001.png
[ -f "$shot_file" ] || fail "no screenshot at $shot_file"
[ "$(pixel "$shot_file" $box_x $box_y)" != $BLACK ] || fail "the screenshot holds the message"
chord F7
message save "state saved"
chord F8
message load "state loaded"
# Rewinding, held: how far back, then the ring's end.
sleep 3
xdotool keydown alt+BackSpace
wait_for 30 title_has "rewinding: [0-9.]* s back" || fail "rewinding: the title says \"$(title)\""
wait_pixel "$WORK/msg_rewinding.png" $box_x $box_y $BLACK || fail "rewinding: no message on the picture"
message oldest "oldest point reached" stays
xdotool keyup alt+BackSpace
wait_pixel "$WORK/gone_oldest.png" $box_x $box_y "$ground" || fail "the rewind's message stays"

open_tape_chooser
xdotool type --window "$WINDOW" --delay 60 demo.k7
sleep 0.3
key Return
message tape "tape inserted: demo ("
open_main_menu
key k
wait_pixel "$WORK/cassette.png" 100 50 $BLUE || fail "no cassette dialog: see $WORK/cassette.png"
key r
message rewound "tape rewound: demo"
# A tape being read shows how far it has got, on the picture alone.
xdotool type --window "$WINDOW" --delay 80 load
key Return
message tape_read "" stays
echo ok
