#!/bin/bash
# The list of save slots (Alt+0) in a window: slot 1 of the demo tape first
# offered from an older mo6box's file under the tape's base name, made with
# another tape of that name, whose load from the list is refused; then slots
# 1 and 2 saved, listed with their pictures beside the empty ones, and slot 1
# loaded from the list. Shots of each step stay in the work directory
# (slots_*.png).
. "$(dirname "$0")/menus_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
cp "$(dirname "$MO6BOX")"/roms/*.bin "$WORK/roms/"
mkdir -p "$WORK/run/k7" "$WORK/other" "$XDG_STATE_HOME/mo6box"
cp "$(dirname "$MO6BOX")/media/demo.k7" "$WORK/run/k7/"
# Another tape named demo, and the quick save an older mo6box made of it.
{ cat "$WORK/run/k7/demo.k7"; printf 'other'; } >"$WORK/other/demo.k7"
"$MO6BOX" --headless --rom-dir "$WORK/roms" --tape "$WORK/other/demo.k7" --frames 100 \
    --save-state "$XDG_STATE_HOME/mo6box/demo.m6s" >"$WORK/former.out" 2>&1 || fail "no older save: $(cat "$WORK/former.out")"

(cd "$WORK/run" && exec "$MO6BOX" --rom-dir "$WORK/roms" --tape k7/demo.k7 </dev/null >"$WORK/out" 2>"$WORK/err") &
PID=$!
wait_window $PID || fail "no window: $(cat "$WORK/err")"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
# The prompt is up once the title line's cyan shows (the cursor blinks, so
# the picture never settles).
wait_pixel "$WORK/slots_start.png" 2 2 198,255,255 || fail "no prompt: see $WORK/slots_start.png"
ground=$(pixel "$WORK/slots_start.png" "$(window_x 160)" "$(window_y 100)")
chord() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
    sleep 0.3
}
title() { xdotool getwindowname "$WINDOW"; }
title_has() { title | grep -q -- "$1"; }
# Picture points of the list: its background left of the first column, and
# inside each slot's picture (columns at x 14, 120, 226; rows at y 12, 71, 130),
# a point that the number in the corner and an empty slot's word leave alone.
list_ground() { echo 5 100; }
inside() { echo $((14 + (($1 - 1) % 3) * 106 + 60)) $((12 + (($1 - 1) / 3) * 59 + 40)); }
open_list() {
    chord alt+0
    wait_pixel "$WORK/slots_$1.png" $(list_ground) $CYAN || fail "no slot list: see $WORK/slots_$1.png"
    sleep 0.5
    shot "$WORK/slots_$1.png"
}
at() { pixel "$WORK/slots_$1.png" "$(window_x $2)" "$(window_y $3)"; }
# The picture's rows of text under the prompt, as a region of the window.
text_rows() {
    convert "$1" -crop "$((320 * SCALE))x$((32 * SCALE))+$(((WIDTH - 320 * SCALE) / 2))+$(((HEIGHT - 200 * SCALE) / 2 + 24 * SCALE))" \
        -format %k info:
}

# Slot 1 is the older file: its picture shows, and loading it is refused,
# the machine and its tape left as they are.
open_list former
[ "$(at former $(inside 1))" = "$ground" ] || fail "slot 1 shows no picture of the older save: see $WORK/slots_former.png"
[ "$(at former $(inside 2))" = $CYAN ] || fail "slot 2 is not empty: see $WORK/slots_former.png"
key 1
wait_for 30 title_has "not loaded: .*/demo.m6s was saved with another medium" ||
    fail "the other medium's slot: the title says \"$(title)\""
wait_pixel "$WORK/slots_refused.png" 4 185 0,0,0 || fail "no refusal on the picture: see $WORK/slots_refused.png"

# Slot 1 of the tape itself at the prompt, slot 2 after a command's output.
chord F7
wait_for 30 title_has "state saved in slot 1" || fail "F7: the title says \"$(title)\""
xdotool type --window "$WINDOW" --delay 80 mem
key Return 1
shot "$WORK/slots_mem.png"
[ "$(text_rows "$WORK/slots_mem.png")" -gt 1 ] || fail "MEM printed nothing: see $WORK/slots_mem.png"
chord alt+2
chord F7
wait_for 30 title_has "state saved in slot 2" || fail "slot 2: the title says \"$(title)\""
sleep 3.5  # the message line gone

open_list two
for slot in 1 2; do
    [ "$(at two $(inside $slot))" = "$ground" ] || fail "slot $slot shows no picture: see $WORK/slots_two.png"
done
for slot in 3 4 5 6 7 8 9; do
    [ "$(at two $(inside $slot))" = $CYAN ] || fail "slot $slot is not shown empty: see $WORK/slots_two.png"
done
# The two pictures differ where MEM printed: the top rows of slot 2's.
crop_picture() {
    convert "$WORK/slots_two.png" -crop "$((80 * SCALE))x$((20 * SCALE))+$(window_x "$1" | xargs -I{} expr {} - 1)+$(window_y 12 | xargs -I{} expr {} - 1)" +repage "$2"
}
crop_picture 14 "$WORK/slots_picture1.png"
crop_picture 120 "$WORK/slots_picture2.png"
[ "$(compare -metric AE "$WORK/slots_picture1.png" "$WORK/slots_picture2.png" null: 2>&1)" != 0 ] ||
    fail "slots 1 and 2 show the same picture: see $WORK/slots_two.png"

# Slot 1 chosen in the list: the state before MEM comes back.
key 1
wait_for 30 title_has "state loaded from slot 1" || fail "loading slot 1: the title says \"$(title)\""
sleep 0.5
shot "$WORK/slots_loaded.png"
[ "$(text_rows "$WORK/slots_loaded.png")" = 1 ] || fail "slot 1 loaded still shows MEM's output: see $WORK/slots_loaded.png"
kill -0 "$PID" 2>/dev/null || fail "the program ended: $(cat "$WORK/err")"
echo ok
