# F9's fast tape loading and volume, by their keys: n picks "K7 normale"
# without closing the menu, v takes the volume's slider and each Left moves
# it a step of 5 down; Escape keeps both, the settings file holds them for
# the next run, and the next F9 shows them. Then the same run reads a tape
# at the machine's speed: nothing is said of fast loading.
. "$(dirname "$0")/menus_lib.sh"
trap end_program EXIT
make_roms "$MONITOR" $MONITOR_LENGTH
# Leader bytes of 0x01, then 0x5A: the monitor stops there.
{ for _ in $(seq 1 2000); do printf '\001'; done; printf '\132'; } >"$WORK/leader.k7"
settings="$XDG_CONFIG_HOME/mo6box/mo6box.ini"
start --frames 100000
key F9
wait_pixel "$WORK/options.png" 100 64 $BLUE || fail "no options menu: see $WORK/options.png"
# The dot of the "K7 rapide" radio, on as the run starts.
fast=$(pixel "$WORK/options.png" "$(window_x 35)" "$(window_y 144)")
key n
wait_change "$WORK/options_n.png" "$WORK/options.png" || fail "n did not change the radios"
[ "$(pixel "$WORK/options_n.png" "$(window_x 35)" "$(window_y 144)")" != "$fast" ] ||
    fail "K7 rapide is still on: see $WORK/options_n.png"
key v
for _ in 1 2 3 4; do key Left; done
key Escape
for _ in $(seq 1 50); do
    grep -qx "volume = 80" "$settings" 2>/dev/null && break
    sleep 0.2
done
grep -qx "fast_tape = off" "$settings" || fail "fast tape loading was not saved: $(cat "$settings" 2>&1)"
grep -qx "volume = 80" "$settings" || fail "the volume was not saved: $(cat "$settings" 2>&1)"
end_program
PID=
# The next run starts with them: the menu shows K7 normale, and a tape is
# read at the machine's speed.
start --frames 100000 --tape "$WORK/leader.k7" --dump-ram "$WORK/ram"
key F9
wait_pixel "$WORK/options2.png" 100 64 $BLUE || fail "no options menu in the next run"
[ "$(pixel "$WORK/options2.png" "$(window_x 35)" "$(window_y 144)")" != "$fast" ] ||
    fail "the next run shows K7 rapide: see $WORK/options2.png"
key Escape
open_main_menu
key q
wait_exit 30
[ "$STATUS" = "0" ] || fail "QUITTER ended with status $STATUS: $(cat "$WORK/err")"
[ "$(od -An -tx1 -j $((16384 + 0x100)) -N1 "$WORK/ram" | tr -d ' ')" = "5a" ] ||
    fail "the tape was not read: 0x2100 holds $(od -An -tx1 -j $((16384 + 0x100)) -N1 "$WORK/ram")"
if grep -q "fast tape loading" "$WORK/out"; then fail "the tape was read fast: $(grep mo6box: "$WORK/out")"; fi
echo ok
