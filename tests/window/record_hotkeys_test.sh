#!/bin/bash
# A window run recorded with --record-keys that uses the emulator's own keys:
# a quick save (F7), a reset (Alt+R), a rewind (Alt+Backspace held), a quick
# load (F8), and ends through the main menu's quit. Replayed headless with the
# recording alone, the keys fire in the same frames and the clock reads the
# same ticks: the same picture, RAM, snapshot at exit and quick save.
# The window plays through a sound device (ALSA's null one, which takes the
# samples at the device's pace and plays nothing), so the host's output
# drains at its own speed while the machine runs.
set -u
mo6box=$1 work=$2 roms=$3
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
pid=
trap 'stop_program $pid' EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/keys.txt" ] && cat "$work/keys.txt"
    exit 1
}
# The quick saves of each run in a folder of their own.
mkdir -p "$work/window_state" "$work/replay_state"
quick_save() { ls "$1"/mo6box/*.m6s 2>/dev/null | head -1; }
has_quick_save() { [ -n "$(quick_save "$1")" ]; }

printf 'pcm.!default { type null }\n' >"$work/alsa-null.conf"
ALSA_CONFIG_PATH="$work/alsa-null.conf" XDG_STATE_HOME="$work/window_state" "$mo6box" --rom-dir "$roms" --record-keys "$work/keys.txt" \
    --screenshot "$work/window.png" --dump-ram "$work/window.ram" --save-state "$work/window.m6s" \
    </dev/null >"$work/out" 2>"$work/err" &
pid=$!
wait_window $pid || fail "no window: $(cat "$work/err")"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
# With no window manager the keyboard focus follows the pointer.
xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
wait_settled "$WINDOW" "$work/prompt.png" || fail "the prompt never settled"

# Each step waits for the picture to show it before the next.
step=0
after() {
    step=$((step + 1))
    wait_shot "$WINDOW" "$work/step$step.png" differs_from "$1" || fail "step $step ($2) changed nothing"
    wait_settled "$WINDOW" "$work/step$step.png" || fail "step $step ($2) never settled"
    last="$work/step$step.png"
}
typed() { xdotool type --window "$WINDOW" --delay 120 "$1"; xdotool key --window "$WINDOW" Return; }

typed help
after "$work/prompt.png" "help"
xdotool key --window "$WINDOW" F7
wait_for 60 has_quick_save "$work/window_state" || fail "F7 saved nothing"
typed colors
after "$last" "colors"
xdotool key --window "$WINDOW" alt+r
after "$last" "reset"
typed help
after "$last" "help after the reset"
# Held until the picture steps back.
xdotool keydown --window "$WINDOW" alt BackSpace
wait_shot "$WINDOW" "$work/rewound.png" differs_from "$last" || fail "the rewind stepped nothing back"
xdotool keyup --window "$WINDOW" BackSpace alt
wait_settled "$WINDOW" "$work/rewound.png" || fail "the rewound picture never settled"
last="$work/rewound.png"
xdotool key --window "$WINDOW" F8
after "$last" "quick load"
typed help
after "$last" "help after the quick load"

# The main menu's quit ends both runs in the same frame.
xdotool key --window "$WINDOW" Escape
after "$last" "main menu"
xdotool key --window "$WINDOW" q
wait_for 60 bash -c "! kill -0 $pid 2>/dev/null" || fail "the window run did not quit"
wait $pid
status=$?
pid=
[ $status = 0 ] || fail "window run status $status: $(cat "$work/err")"
! grep -q "no sound device" "$work/err" || fail "the window opened no sound device: $(cat "$work/err")"
for line in " press 0x41" " press 0x42" " press 0x13" " press 0x0E" " dialog q" " tick "; do
    grep -q "$line" "$work/keys.txt" || fail "no \"$line\" in the recording"
done
window_quick=$(quick_save "$work/window_state")
cp "$window_quick" "$work/window_quick.m6s"

# The mixer runs only for something that takes its samples, a device or a
# file: its levels and loop are in the snapshots, so the replay mixes into
# a file as the window mixed for its device.
XDG_STATE_HOME="$work/replay_state" "$mo6box" --headless --rom-dir "$roms" --keys "$work/keys.txt" \
    --wav "$work/replay.wav" --screenshot "$work/replay.png" --dump-ram "$work/replay.ram" --save-state "$work/replay.m6s" \
    >"$work/replay.out" 2>"$work/replay.err" || fail "replay status $?: $(cat "$work/replay.err")"
cmp "$work/window_quick.m6s" "$(quick_save "$work/replay_state")" || fail "the replay's quick save differs"
cmp "$work/window.png" "$work/replay.png" || fail "the replay's picture differs"
cmp "$work/window.ram" "$work/replay.ram" || fail "the replay's RAM differs"
cmp "$work/window.m6s" "$work/replay.m6s" || fail "the replay's snapshot at exit differs"
echo "record hotkeys: ok"
