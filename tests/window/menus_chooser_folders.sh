# The tape chooser follows what is typed: in ./k7/ it lists the parent, the
# folder more/ and game.k7 (shot: chooser.png), "mo" typed narrows it to
# more/ (narrowed.png); "more/" typed, without Enter, lists more/ at once,
# its text file left out (moved.png), and deep.k7 typed there is
# inserted. The settings file then keeps it as a recent tape, and the next
# run's chooser opens in its folder with it at the top (recent.png), where
# Tab and Enter take it.
. "$(dirname "$0")/menus_lib.sh"
. "$(dirname "$0")/menus_chooser_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
mkdir -p "$WORK/run/k7/more"
printf '\132' >"$WORK/run/k7/game.k7"
printf '\132\132' >"$WORK/run/k7/more/deep.k7"
printf 'x' >"$WORK/run/k7/more/notes.txt"
start
open_tape_chooser
sleep 0.5
shot "$WORK/chooser.png"
rows=$(list_rows "$WORK/chooser.png")
[ "$rows" = 3 ] || fail "./k7/ lists $rows rows, not ../, more/ and game.k7: see $WORK/chooser.png"
xdotool type --window "$WINDOW" --delay 60 mo
sleep 0.5
shot "$WORK/narrowed.png"
rows=$(list_rows "$WORK/narrowed.png")
[ "$rows" = 1 ] || fail "mo typed lists $rows rows, not more/ alone: see $WORK/narrowed.png"
xdotool type --window "$WINDOW" --delay 60 re/
sleep 0.5
shot "$WORK/moved.png"
rows=$(list_rows "$WORK/moved.png")
[ "$rows" = 2 ] || fail "more/ typed lists $rows rows, not ../ and deep.k7: see $WORK/moved.png"
xdotool type --window "$WINDOW" --delay 60 deep.k7
sleep 0.3
key Return
title_says "tape inserted: deep (2 bytes)" || fail "deep.k7 was not inserted: $(xdotool getwindowname "$WINDOW")"
deep=$(realpath "$WORK/run/k7/more/deep.k7")
ini=$XDG_CONFIG_HOME/mo6box/mo6box.ini
grep -qxF "tape = $deep" "$ini" || fail "the settings keep no recent tape $deep: $(cat "$ini" 2>&1)"
open_main_menu to quit
key q
wait_exit 30
[ "$STATUS" = 0 ] || fail "QUITTER ended with status $STATUS"

start
open_tape_chooser "(second run)"
sleep 0.5
shot "$WORK/recent.png"
rows=$(list_rows "$WORK/recent.png")
[ "$rows" = 3 ] ||
    fail "the second run's chooser lists $rows rows, not the recent tape, ../ and deep.k7 of more/: see $WORK/recent.png"
key Tab
key Return
title_says "tape inserted: deep (2 bytes)" || fail "the recent tape was not taken: $(xdotool getwindowname "$WINDOW")"
[ "$(grep -c '^tape = ' "$ini")" = 1 ] || fail "the recent tape is listed twice: $(cat "$ini")"
echo ok
