# The menus' accented letters are single glyphs of the library's font (é of
# "Mémo 5..." is the e of "Disquettes" with its accent above), and the menus
# over the 640 x 480 screen of the 80-column mode: drawn at the same
# coordinates, the pointer drawn where the mouse is, a click closing them.
. "$(dirname "$0")/menus_lib.sh"

# The 8 x 8 cell at picture (x, y) of a window shot at scale 2 as eight rows
# of '#' (text, anything but the menus' cyan) and '.'.
cell() {
    convert "$1" -crop 640x400+$(((WIDTH - 640) / 2))+$(((HEIGHT - 400) / 2)) +repage -sample 50% \
        -crop 8x8+$2+$3 +repage -fill white -opaque "srgb($CYAN)" -fill black +opaque white txt:- |
        awk 'NR > 1 { split($1, a, /[,:]/); row[a[2]] = row[a[2]] ($3 == "#FFFFFF" ? "." : "#") }
             END { for (i = 0; i < 8; i++) print row[i] }'
}

make_roms "$MONITOR" $MONITOR_LENGTH
start
open_main_menu
# "Mémo 5..." is nine glyphs centred on x 160: é is the second, at x 132;
# "Disquettes..." thirteen from x 108, its first e at 148.
accented=$(cell "$WORK/main_menu.png" 132 112)
plain=$(cell "$WORK/main_menu.png" 148 64)
[ "$(echo "$accented" | sed -n 3,8p)" = "$(echo "$plain" | sed -n 3,8p)" ] ||
    fail "the second glyph of Mémo is no e:"$'\n'"$accented"$'\n'"(an e:)"$'\n'"$plain"
echo "$accented" | sed -n 1,2p | grep -q '#' || fail "no accent over the e of Mémo:"$'\n'"$accented"
echo "$plain" | sed -n 1,2p | grep -q '#' && fail "the plain e has marks above it:"$'\n'"$plain"
key Escape
end_program

# The 80-column mode: palette 0..3 black, red, green, blue, border green,
# mode 0x2A; three seconds later the 640 x 480 screen with a black border,
# at scale 1 in the same window.
{
    printf '\206\000\267\247\333\216\361\000\306\010\246\200\267\247\332\132\046\370\266\361\010\267\247\334'
    printf '\206\004\267\247\302\206\041\267\247\300\206\002\267\247\335\216\000\000\314\001\001\355\201'
    printf '\214\037\100\045\371\216\000\000\314\060\060\355\201\214\000\050\045\371\206\040\267\247\300'
    printf '\216\000\000\314\043\043\355\201\214\037\100\045\371\206\167\267\120\000\040\376'
    fill $((256 - 90)) '\022'
    printf '\000\000\017\000\360\000\000\017\052'
    fill $((4094 - 265)) '\022'
    printf '\360\000'
} >"$WORK/roms/mon_0.bin"
start
wide_x() { echo $(((WIDTH - 640) / 2 + $1)); }
wide_y() { echo $(((HEIGHT - 480) / 2 + $1)); }
for _ in $(seq 1 75); do
    shot "$WORK/wide.png"
    [ "$(pixel "$WORK/wide.png" 2 2)" = 0,0,0 ] && break
    sleep 0.2
done
[ "$(pixel "$WORK/wide.png" 2 2)" = 0,0,0 ] || fail "no 640 x 480 screen (its border black): see $WORK/wide.png"
sleep 0.3
shot "$WORK/wide_before.png"
key Escape
# Inside the frame (20, 10, 280 x 180), between the credit lines and the
# first button, at picture scale 1.
for _ in $(seq 1 75); do
    shot "$WORK/wide_menu.png"
    [ "$(pixel "$WORK/wide_menu.png" "$(wide_x 25)" "$(wide_y 52)")" = $CYAN ] && break
    sleep 0.2
done
[ "$(pixel "$WORK/wide_menu.png" "$(wide_x 25)" "$(wide_y 52)")" = $CYAN ] || fail "no menu on the wide screen: see $WORK/wide_menu.png"
[ "$(pixel "$WORK/wide_menu.png" "$(wide_x 100)" "$(wide_y 84)")" = $BLUE ] ||
    fail "no K7 button outline at (100, 84) of the wide screen: see $WORK/wide_menu.png"
[ "$(pixel "$WORK/wide_menu.png" "$(wide_x 400)" "$(wide_y 300)")" = "$(pixel "$WORK/wide_before.png" "$(wide_x 400)" "$(wide_y 300)")" ] ||
    fail "the menu is not at the 320 x 200 coordinates: (400, 300) changed"
# The pointer: its tip (outline, black) at the mouse, white inside.
xdotool mousemove --window "$WINDOW" "$(wide_x 100)" "$(wide_y 150)"
sleep 0.5
shot "$WORK/wide_pointer.png"
[ "$(pixel "$WORK/wide_pointer.png" "$(wide_x 100)" "$(wide_y 150)")" = 0,0,0 ] &&
    [ "$(pixel "$WORK/wide_pointer.png" "$(wide_x 101)" "$(wide_y 152)")" = 255,255,255 ] ||
    fail "no pointer at the mouse on the wide screen: see $WORK/wide_pointer.png"
# A click on RETOUR (164, 170, 126 x 16) closes the menu; the picture is back.
xdotool mousemove --window "$WINDOW" "$(wide_x 227)" "$(wide_y 178)"
sleep 0.2
xdotool mousedown --window "$WINDOW" 1
sleep 0.2
xdotool mouseup --window "$WINDOW" 1
xdotool mousemove --window "$WINDOW" "$(wide_x 600)" "$(wide_y 470)"
wait_same "$WORK/wide_after.png" "$WORK/wide_before.png" ||
    fail "a click on RETOUR did not close the menu over the wide screen: see $WORK/wide_after.png"
kill -0 "$PID" || fail "the program ended"
echo "ok"
