# Escape, k, l opens the file chooser in ./k7/ of the current directory; the
# tape typed there is inserted and the monitor's routine reads it; Escape, q
# ends the program with status 0.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
mkdir -p "$WORK/run/k7"
printf '\132' >"$WORK/run/k7/game.k7"
printf '\001' >"$WORK/run/k7/other.k7"
start --dump-ram "$WORK/ram"
shot "$WORK/before.png"
open_tape_chooser
# The chooser sits at the window's centre, in the colour of palette entry 20.
[ "$(pixel "$WORK/chooser.png" $((WIDTH / 2)) $((HEIGHT / 2 - 130)))" = $CYAN ] ||
    fail "the file chooser is not in the menu colours: see $WORK/chooser.png"
xdotool type --window "$WINDOW" --delay 60 game.k7
sleep 0.3
key Return
wait_same "$WORK/after.png" "$WORK/before.png" || fail "the picture did not come back after the chooser"
open_main_menu the second time
key q
wait_exit 30
[ "$STATUS" = "0" ] || fail "QUITTER ended with status $STATUS: $(cat "$WORK/err")"
[ "$(od -An -tx1 -j $((16384 + 0x100)) -N1 "$WORK/ram" | tr -d ' ')" = "5a" ] ||
    fail "the tape was not read: 0x2100 holds $(od -An -tx1 -j $((16384 + 0x100)) -N1 "$WORK/ram")"
echo ok
