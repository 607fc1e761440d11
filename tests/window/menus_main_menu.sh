# Escape shows the main menu over the picture, in the palette's menu colours
# (19 blue on 20 cyan, disabled objects in 8); the disabled disk button
# ignores its key; Escape closes the menu and the picture under it is
# repainted.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
start
shot "$WORK/before.png"
key Escape
# Inside the frame, between the credit lines and the first button.
wait_pixel "$WORK/main_menu.png" 25 52 $CYAN || fail "no main menu: see $WORK/main_menu.png"
[ "$(pixel "$WORK/main_menu.png" "$(window_x 100)" "$(window_y 84)")" = $BLUE ] ||
    fail "no K7 button outline at picture (100, 84)"
[ "$(pixel "$WORK/main_menu.png" "$(window_x 100)" "$(window_y 10)")" = $GREEN ] ||
    fail "frame not in the middle colour: $(pixel "$WORK/main_menu.png" "$(window_x 100)" "$(window_y 10)")"
key d 0.6
shot "$WORK/after_d.png"
[ "$(compare -metric AE "$WORK/main_menu.png" "$WORK/after_d.png" null: 2>&1)" = "0" ] ||
    fail "d changed the main menu: see $WORK/after_d.png"
key Escape
wait_same "$WORK/after.png" "$WORK/before.png" ||
    fail "the picture was not repainted: compare $WORK/before.png and $WORK/after.png"
kill -0 "$PID" || fail "the program ended"
echo "ok: $WORK/main_menu.png"
