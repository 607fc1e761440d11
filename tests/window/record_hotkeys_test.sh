#!/bin/bash
# A window run recorded with --record-keys that uses the emulator's own keys:
# a quick save (F7), a reset (Alt+R), a rewind (Alt+Backspace held), a quick
# load (F8), and ends through the main menu's quit. Replayed headless with the
# recording alone, the keys fire in the same frames and the clock reads the
# same ticks: the same picture, RAM, snapshot at exit and quick save.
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

# No sound device, as the headless replay has none: a voice that plays
# would leave mixed samples in the window's snapshots that the replay's lack.
printf 'pcm.!default { type hw card 99 }\n' >"$work/alsa-none.conf"
ALSA_CONFIG_PATH="$work/alsa-none.conf" XDG_STATE_HOME="$work/window_state" "$mo6box" --rom-dir "$roms" --record-keys "$work/keys.txt" \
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
for line in " press 0x41" " press 0x42" " press 0x13" " press 0x0E" " dialog q" " tick "; do
    grep -q "$line" "$work/keys.txt" || fail "no \"$line\" in the recording"
done
window_quick=$(quick_save "$work/window_state")
cp "$window_quick" "$work/window_quick.m6s"

XDG_STATE_HOME="$work/replay_state" "$mo6box" --headless --rom-dir "$roms" --keys "$work/keys.txt" \
    --screenshot "$work/replay.png" --dump-ram "$work/replay.ram" --save-state "$work/replay.m6s" \
    >"$work/replay.out" 2>"$work/replay.err" || fail "replay status $?: $(cat "$work/replay.err")"
cmp "$work/window_quick.m6s" "$(quick_save "$work/replay_state")" || fail "the replay's quick save differs"
cmp "$work/window.png" "$work/replay.png" || fail "the replay's picture differs"
cmp "$work/window.ram" "$work/replay.ram" || fail "the replay's RAM differs"
cmp "$work/window.m6s" "$work/replay.m6s" || fail "the replay's snapshot at exit differs"
echo "record hotkeys: ok"
