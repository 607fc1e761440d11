#!/bin/bash
# A window run that goes through the debugger and the menus, recorded with
# --record-keys: the debugger sets PC to the reset entry, the options menu
# restarts the machine, the main menu quits. Replayed headless, the
# recording's menu lines do the same at the same frames, with the keys typed
# around them left for the machine: the same picture and RAM at the end.
set -u
mo6box=$1 work=$2 roms=$3
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
pid=
trap 'stop_program $pid' EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/keys.txt" ] && cat "$work/keys.txt"
    exit 1
}

"$mo6box" --rom-dir "$roms" --record-keys "$work/keys.txt" --screenshot "$work/window.png" \
    --dump-ram "$work/window.ram" </dev/null >"$work/out" 2>"$work/err" &
pid=$!
window=
for _ in $(seq 1 300); do
    window=$(xdotool search --name '^mo6box' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    kill -0 $pid 2>/dev/null || fail "the program ended early: $(cat "$work/err")"
    sleep 0.1
done
[ -n "$window" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
# With no window manager the keyboard focus follows the pointer.
xdotool mousemove --window "$window" $((WIDTH / 2)) $((HEIGHT - 4))

shot() { import -window "$window" "$1"; }
# Waits (a loaded machine can be slow) until the window no longer looks as
# the reference does.
wait_change() {
    for _ in $(seq 1 150); do
        shot "$work/now.png"
        [ "$(compare -metric AE "$work/now.png" "$1" null: 2>&1)" != "0" ] && return 0
        sleep 0.2
    done
    return 1
}
# Waits until the dialog's cyan background shows at picture pixel (25, 52)
# of the 320 x 200 picture, centred at scale 2.
wait_dialog() {
    local x=$(((WIDTH - 640) / 2 + 51)) y=$(((HEIGHT - 400) / 2 + 105))
    for _ in $(seq 1 150); do
        shot "$work/now.png"
        [ "$(convert "$work/now.png" -format '%[fx:int(255*p{'$x','$y'}.r)],%[fx:int(255*p{'$x','$y'}.g)],%[fx:int(255*p{'$x','$y'}.b)]' info:)" = "0,255,255" ] && return 0
        sleep 0.2
    done
    return 1
}
key() { xdotool key --window "$window" "$@"; sleep 0.3; }
typed() { xdotool type --window "$window" --delay 120 "$1"; key Return; }

# The prompt is up once two shots a second apart are alike.
shot "$work/a.png"
for _ in $(seq 1 60); do
    sleep 1
    shot "$work/b.png"
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = "0" ] && break
    mv "$work/b.png" "$work/a.png"
done
typed help
sleep 1

# The debugger: PC to the reset entry, confirmed, and back to the machine.
shot "$work/before.png"
key F10
wait_change "$work/before.png" || fail "no debugger console"
key p; xdotool type --window "$window" --delay 100 F3FF; key Return; key Return; key q
sleep 1
typed colors
sleep 1

# The options menu: the machine restarted.
key F9
wait_dialog || fail "no options menu"
key r
sleep 1
typed help
sleep 1

# The main menu's QUITTER ends both runs at the same frame.
key Escape
wait_dialog || fail "no main menu"
key q
for _ in $(seq 1 300); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "window run status $status: $(cat "$work/err")"
grep -q "^[0-9]* console p.*\\\\n\\\\nq$" "$work/keys.txt" || fail "no debugger keys in the recording"
grep -q "^[0-9]* dialog r$" "$work/keys.txt" || fail "no options menu in the recording"
grep -q "^[0-9]* dialog q$" "$work/keys.txt" || fail "no main menu in the recording"

"$mo6box" --headless --rom-dir "$roms" --keys "$work/keys.txt" --screenshot "$work/replay.png" \
    --dump-ram "$work/replay.ram" >"$work/replay.out" 2>"$work/replay.err" ||
    fail "replay status $?: $(cat "$work/replay.err")"
cmp "$work/window.png" "$work/replay.png" || fail "the replay's picture differs"
cmp "$work/window.ram" "$work/replay.ram" || fail "the replay's RAM differs"

# Without its menu lines the same keys give another picture: what the menus
# did shows in it.
grep -v " dialog \| console " "$work/keys.txt" >"$work/keys_only.txt"
"$mo6box" --headless --rom-dir "$roms" --keys "$work/keys_only.txt" --frames "$(tail -1 "$work/keys.txt" | cut -d' ' -f1)" \
    --screenshot "$work/keys_only.png" >/dev/null 2>&1
cmp -s "$work/window.png" "$work/keys_only.png" && fail "the menus left no trace on the picture"
echo "record menus: ok"
