# F9 opens the options menu with "Vitesse exacte" on; d switches to "a donf..."
# without closing it, and Escape keeps the choice: the frames then run back to
# back, so 6000 frames (two minutes at the machine's speed) end in seconds.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
start --frames 6000
key F9
# The top edge of "RESET hard".
wait_pixel "$WORK/options.png" 100 64 $BLUE || fail "no options menu: see $WORK/options.png"
# The dot of the "Vitesse exacte" radio.
exact=$(pixel "$WORK/options.png" "$(window_x 35)" "$(window_y 96)")
key d
wait_change "$WORK/options_d.png" "$WORK/options.png" || fail "d did not change the radios"
[ "$(pixel "$WORK/options_d.png" "$(window_x 35)" "$(window_y 96)")" != "$exact" ] ||
    fail "the Vitesse exacte radio is still on: see $WORK/options_d.png"
kill -0 "$PID" || fail "d closed the dialog and the run"
key Escape
wait_exit 80
[ "$STATUS" = "0" ] || fail "pacing still on after d, Escape (status $STATUS)"
# The choice is kept for the next run: the settings file says so, and a new
# run goes as fast as possible from its start (at the machine's speed 6000
# frames take two minutes).
settings="$XDG_CONFIG_HOME/mo6box/mo6box.ini"
grep -qx "speed = fast" "$settings" || fail "the speed was not saved: $(cat "$settings" 2>&1)"
(cd "$WORK/run" && exec timeout 40 "$MO6BOX" --rom-dir "$WORK/roms" --frames 6000 </dev/null >"$WORK/out2" 2>"$WORK/err2")
status=$?
[ $status = 0 ] || fail "the next run did not start as fast as possible (status $status): $(cat "$WORK/err2")"
echo ok
