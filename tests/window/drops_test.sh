#!/bin/bash
# Files dropped onto the window by our XDND source (xdnd_drop, honouring the
# window's proxy as a file manager does): a tape, a cartridge and a snapshot
# go in as the menus and F8 put them, each said on the picture and in the
# title; a file of another kind is refused with a message, and so the drop.
# Shots of each (drop_*.png) stay in WORK.
# Usage: drops_test.sh MO6BOX WORK XDND_DROP
set -u
mo6box=$(realpath "$1")
roms=$(dirname "$mo6box")/roms
media=$(dirname "$mo6box")/media
work=$2 drop=$3
prog_pid=
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
trap 'stop_program $prog_pid' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
fail=0

# The files, under names a file manager would quote in its URIs.
mkdir -p "$work/files/with space"
cp "$media/demo.k7" "$work/files/with space/my tape%1.k7"
cp "$media/demo.m5" "$work/files/demo.m5"
echo "not a medium" >"$work/files/notes.txt"
# The snapshot: COLORS on the screen, which waits for a key without a cursor.
printf '60 type colors\n102 tap RETURN\n' >"$work/colors.keys"
(cd "$roms" && ../mo6box --headless --frames 150 --keys "$work/colors.keys" \
    --save-state "$work/files/colors.m6s" --screenshot "$work/colors.png") >/dev/null 2>&1 ||
    { echo "FAIL: no snapshot to drop"; exit 1; }
convert "$work/colors.png" -scale 200% "$work/colors.expected.png"
# The demo cartridge's greeting, above the line where its cursor blinks.
(cd "$roms" && ../mo6box --headless --frames 100 --cart "$media/demo.m5" --screenshot "$work/cart.png") \
    >/dev/null 2>&1 || { echo "FAIL: no cartridge picture"; exit 1; }
convert "$work/cart.png" -scale 200% -crop 640x176+0+0 +repage "$work/cart.expected.png"

(cd "$roms" && exec ../mo6box) </dev/null >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
xdotool mousemove --window "$WINDOW" 384 256

title_has() { xdotool getwindowname "$WINDOW" | grep -qF -- "$1"; }
# dropped NAME FILE ANSWER TITLE: drops FILE, expects the source to hear
# ANSWER (accepted or refused) and the title to name TITLE; shot drop_NAME.png.
dropped() {
    local answer
    answer=$("$drop" "$WINDOW" "$2" 2>&1)
    if ! printf '%s\n' "$answer" | grep -qx "finished $3"; then
        echo "FAIL: dropping $1, the source heard: $answer"
        fail=1
    fi
    if ! wait_for 20 title_has "$4"; then
        echo "FAIL: dropping $1, the title says \"$(xdotool getwindowname "$WINDOW")\", not \"$4\""
        fail=1
    fi
    import -window "$WINDOW" "$work/drop_$1.png"
}
# The picture at scale 2 sits at (64, 56) of the window.
picture_is() {  # EXPECTED SHOT: the top of the picture as EXPECTED is
    local size
    size=$(identify -format %wx%h "$1")
    convert "$2" -crop "$size+64+56" +repage "$2.picture.png" && same_as "$1" "$2.picture.png"
}

dropped tape "$work/files/with space/my tape%1.k7" accepted \
    "tape inserted: my tape%1 ($(stat -c %s "$media/demo.k7") bytes)"
dropped cartridge "$work/files/demo.m5" accepted "cartridge inserted: demo"
# The cartridge starts at a reset, as one put in from the menu does.
xdotool key alt+r
wait_shot "$WINDOW" "$work/drop_cartridge_reset.png" picture_is "$work/cart.expected.png" ||
    { echo "FAIL: the dropped cartridge does not start at a reset"; fail=1; }
dropped snapshot "$work/files/colors.m6s" accepted "state loaded: $work/files/colors.m6s"
wait_shot "$WINDOW" "$work/drop_snapshot_picture.png" picture_is "$work/colors.expected.png" ||
    { echo "FAIL: the dropped snapshot's screen is not shown"; fail=1; }
dropped other "$work/files/notes.txt" refused "not a tape (.k7), cartridge (.m5) or snapshot (.m6s): notes.txt"
kill -0 $prog_pid 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/err"; fail=1; }
[ $fail = 0 ] && echo "window drops: ok"
exit $fail
