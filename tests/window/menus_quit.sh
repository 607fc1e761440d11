# Escape, q: "QUITTER" ends the program with status 0 and nothing on the
# error stream.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
start
open_main_menu
key q
wait_exit 30
[ "$STATUS" = "0" ] || fail "status $STATUS"
[ ! -s "$WORK/err" ] || fail "error stream: $(cat "$WORK/err")"
echo ok
