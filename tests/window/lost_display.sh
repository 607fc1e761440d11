# The X server goes away under a window run: the program ends with one line
# saying so and status 1, after writing its outputs. The test starts a
# server of its own for this, so that it can end that server itself.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$WORK/lost_display" 2>"$WORK/lost_xvfb.log" &
server=$!
for _ in $(seq 1 100); do
    [ -s "$WORK/lost_display" ] && break
    sleep 0.05
done
[ -s "$WORK/lost_display" ] || fail "the second Xvfb did not start"
DISPLAY=":$(head -1 "$WORK/lost_display")" start --screenshot "$WORK/shot.png" --dump-ram "$WORK/ram" \
    --wav "$WORK/sound.wav"
sleep 0.5
kill "$server"
wait "$server" 2>/dev/null
wait_exit 20
[ "$STATUS" = 1 ] || fail "status $STATUS after the display went: $(cat "$WORK/err")"
[ "$(cat "$WORK/err")" = "mo6box: lost the connection to the X display" ] ||
    fail "the message is: $(cat "$WORK/err")"
[ "$(od -An -tx1 -N4 "$WORK/shot.png" | tr -d ' ')" = "89504e47" ] || fail "no picture"
[ "$(stat -c %s "$WORK/ram")" = 131072 ] || fail "the RAM dump is $(stat -c %s "$WORK/ram") bytes"
size=$(stat -c %s "$WORK/sound.wav")
data=$(od -An -tu4 -j 40 -N4 "$WORK/sound.wav" | tr -d ' ')
[ "$size" -gt 44 ] && [ "$data" = $((size - 44)) ] ||
    fail "the sound file holds $((size - 44)) samples, its header says $data"
echo ok
