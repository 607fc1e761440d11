# Escape shows the main menu over the picture, in the palette's menu colours
# (19 blue on 20 cyan, disabled objects in 8); the disabled disk button
# ignores its key; Escape closes the menu and the picture under it is
# repainted. Then the mouse: the pointer is scaled to the picture, the disk
# button takes no click and a click on RETOUR closes the menu.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
start
shot "$WORK/before.png"
open_main_menu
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
key Escape
wait_pixel "$WORK/main_menu2.png" 25 52 $CYAN || fail "no main menu the second time"
click 160 68
shot "$WORK/disk_click.png"
wait_pixel "$WORK/disk_click.png" 25 52 $CYAN || fail "a click on the disabled disk button closed the menu"
click 227 178
wait_same "$WORK/after_click.png" "$WORK/before.png" || fail "a click on RETOUR did not close the menu"
kill -0 "$PID" || fail "the program ended"
echo "ok: $WORK/main_menu.png"
