#!/bin/bash
# A run in the window recorded with --record-keys, replayed headless from the
# same start with the recording as --keys: the same picture at the end (the
# free firmware answers the typed commands on its screen).
set -u
mo6box=$1 work=$2 roms=$3
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
pid=
trap 'stop_program $pid' EXIT
frames=750
"$mo6box" --rom-dir "$roms" --frames $frames --record-keys "$work/keys.txt" --screenshot "$work/window.png" \
    </dev/null >"$work/out" 2>"$work/err" &
pid=$!
# A loaded machine can be slow to open the window: the keys wait for it and
# for the prompt (two shots a second apart alike), and go to it by name.
window=
for _ in $(seq 1 300); do
    window=$(xdotool search --name '^mo6box' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: no window"; cat "$work/err"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
# With no window manager the keyboard focus follows the pointer.
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT - 4))
import -window "$window" "$work/a.png"
for _ in $(seq 1 30); do
    sleep 1
    import -window "$window" "$work/b.png"
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = "0" ] && break
    mv "$work/b.png" "$work/a.png"
done
xdotool type --window "$window" --delay 120 "help"; xdotool key --window "$window" Return; sleep 0.5
# A held key and a quick tap.
xdotool keydown --window "$window" a; sleep 0.4; xdotool keyup --window "$window" a
xdotool key --window "$window" b; sleep 0.3
for _ in $(seq 1 200); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
wait $pid
status=$?
pid=
[ $status = 0 ] || { echo "FAIL: window run status $status"; cat "$work/err"; exit 1; }
grep -q " press 0x23" "$work/keys.txt" || { echo "FAIL: no H in the recording"; cat "$work/keys.txt"; exit 1; }
grep -q " release 0x1C" "$work/keys.txt" || { echo "FAIL: no Return in the recording"; cat "$work/keys.txt"; exit 1; }

"$mo6box" --headless --rom-dir "$roms" --frames $frames --keys "$work/keys.txt" --screenshot "$work/replay.png" \
    >"$work/replay.out" 2>"$work/replay.err" || { echo "FAIL: replay"; cat "$work/replay.err"; exit 1; }
"$mo6box" --headless --rom-dir "$roms" --frames $frames --screenshot "$work/untyped.png" >/dev/null 2>&1
if cmp -s "$work/window.png" "$work/untyped.png"; then
    echo "FAIL: the typing left no trace on the screen"
    exit 1
fi
cmp "$work/window.png" "$work/replay.png" || { echo "FAIL: the replay's picture differs"; cat "$work/keys.txt"; exit 1; }
echo "record keys: ok"
