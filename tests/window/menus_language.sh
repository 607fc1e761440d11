# The menus in English under an English locale and in French under a French
# one (or when --language says so); each opens with the focus on its first
# button that can be used, so Enter at once takes the tape button, not the
# disabled disk button. Shots: fr_main.png, en_main.png, en_cassette.png.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH

# run_menus NAME: the main menu shot as NAME_main.png, then Enter: the
# cassette dialog, shot as NAME_cassette.png; Escape twice, and the end.
run_menus() {
    open_main_menu "($1)"
    cp "$WORK/main_menu.png" "$WORK/$1_main.png"
    key Return
    wait_pixel "$WORK/$1_cassette.png" 100 50 $BLUE ||
        fail "$1: Enter in the main menu did not take the tape button: see $WORK/$1_cassette.png"
    key Escape
    kill "$PID"
    wait_exit 30
}

LC_ALL=fr_FR.UTF-8 start
run_menus fr
LC_ALL=en_US.UTF-8 start
run_menus en
LC_ALL=en_US.UTF-8 start --language fr
run_menus flag_fr

# The dialogs' titles and buttons above the bottom row, where the pointer
# the dialog draws may sit. On a loaded machine the pointer can also be
# drawn in the middle of the window, where the library puts it until it
# sees the pointer move: the pointer's few hundred pixels may differ, while
# another language changes thousands.
same_menu() {
    local area="$((250 * SCALE))x$((130 * SCALE))+$(window_x 35)+$(window_y 15)"
    convert "$WORK/$1" -crop "$area" +repage "$WORK/crop_a.png"
    convert "$WORK/$2" -crop "$area" +repage "$WORK/crop_b.png"
    [ "$(compare -metric AE "$WORK/crop_a.png" "$WORK/crop_b.png" null: 2>&1)" -le 400 ]
}
same_menu fr_main.png en_main.png && fail "the main menu is the same in English and in French"
same_menu fr_cassette.png en_cassette.png && fail "the cassette dialog is the same in English and in French"
same_menu fr_main.png flag_fr_main.png || fail "--language fr under an English locale is not the French menu"

# The English shortcuts: t for the tapes, then Escape; q quits.
LC_ALL=en_US.UTF-8 start
open_main_menu "(English)"
key t
wait_pixel "$WORK/en_t.png" 100 50 $BLUE || fail "t did not open the tape dialog in English: see $WORK/en_t.png"
key Escape
open_main_menu "(English, again)"
key q
wait_exit 30
[ "$STATUS" = 0 ] || fail "Quit ended with status $STATUS"
echo ok
