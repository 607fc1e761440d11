# SIGINT, SIGTERM and SIGHUP end a window run cleanly with status 128 + the
# signal, and the outputs are written as at a normal end: the picture, the
# RAM dump and a sound file whose header counts what it holds. The same
# holds with the main menu open, in the file chooser, and in the debugger's
# memory manager waiting for a file name.
. "$(dirname "$0")/menus_lib.sh"
make_roms "$MONITOR" $MONITOR_LENGTH

# check_outputs STATUS: the run ended with STATUS, said nothing, and left
# its three outputs complete.
check_outputs() {
    [ "$STATUS" = "$1" ] || fail "$WHAT: status $STATUS, not $1: $(cat "$WORK/err")"
    [ ! -s "$WORK/err" ] || fail "$WHAT: messages: $(cat "$WORK/err")"
    [ "$(od -An -tx1 -N4 "$WORK/shot.png" | tr -d ' ')" = "89504e47" ] || fail "$WHAT: no picture"
    [ "$(stat -c %s "$WORK/ram")" = 131072 ] || fail "$WHAT: the RAM dump is $(stat -c %s "$WORK/ram") bytes"
    local size data
    size=$(stat -c %s "$WORK/sound.wav")
    data=$(od -An -tu4 -j 40 -N4 "$WORK/sound.wav" | tr -d ' ')
    [ "$size" -gt 44 ] && [ "$data" = $((size - 44)) ] ||
        fail "$WHAT: the sound file holds $((size - 44)) samples, its header says $data"
    rm -f "$WORK/shot.png" "$WORK/ram" "$WORK/sound.wav"
}

run() {
    start --screenshot "$WORK/shot.png" --dump-ram "$WORK/ram" --wav "$WORK/sound.wav"
}

WHAT="SIGINT while running"
run
kill -INT "$PID"
wait_exit 10
check_outputs 130

WHAT="SIGTERM over the main menu"
run
open_main_menu
kill -TERM "$PID"
wait_exit 10
check_outputs 143

WHAT="SIGHUP in the file chooser"
run
open_tape_chooser
kill -HUP "$PID"
wait_exit 10
check_outputs 129

WHAT="SIGINT in the memory manager's prompt"
run
key F10
wait_change "$WORK/console.png" "$WORK/start.png" || fail "no debugger console"
key m
key l
kill -INT "$PID"
wait_exit 10
check_outputs 130
echo ok
