#!/bin/bash
# The picture of the keys: Alt+K (or the key the settings give it) shows the
# MO6 keyboard with the PC key of each key, a key that remap.key moved in its
# own colour; F1 or Escape closes it, and nothing typed meanwhile reaches the
# machine. Shots: keys_default.png (French, default keys) and keys_moved.png
# (English, remap.key moving the slash key to the right bracket) in the work
# directory.
. "$(dirname "$0")/menus_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
tool=$3
cp "$(dirname "$MO6BOX")"/roms/*.bin "$WORK/roms/"

# The picture's colours (key_picture.cpp).
GROUND=24,32,56 CAP=208,208,200 MOVED=240,200,60 NO_KEY=96,96,108 TAKEN=200,110,110
# A pixel of the picture's 640 x 400 canvas in the window: centred at the
# largest whole scale that fits.
canvas_pixel() {
    local s=$((WIDTH / 640 < HEIGHT / 400 ? WIDTH / 640 : HEIGHT / 400))
    [ $s -ge 1 ] || s=1
    pixel "$1" $(((WIDTH - 640 * s) / 2 + $2 * s)) $(((HEIGHT - 400 * s) / 2 + $3 * s))
}
# Inside a key cap, between its two lines: the cap at quarter-key column X
# of keyboard row ROW (16 + 8 X, 22 + 34 ROW, 6 lower below the function row).
cap_pixel() {
    local row_y=$((22 + 34 * $3))
    [ "$3" -gt 0 ] && row_y=$((row_y + 6))
    canvas_pixel "$1" $((16 + 8 * $2 + 2)) $((row_y + 14))
}
chord() {
    xdotool keydown "$1"
    sleep 0.2
    xdotool keyup "$1"
}
picture_shown() { shot "$1" && [ "$(canvas_pixel "$1" 2 2)" = $GROUND ]; }
picture_gone() { shot "$1" && [ "$(canvas_pixel "$1" 2 2)" != $GROUND ]; }
run_firmware() {
    (cd "$WORK/run" && exec "$MO6BOX" --rom-dir "$WORK/roms" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") &
    PID=$!
    wait_window $PID || fail "no window: $(cat "$WORK/err")"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
    # The free firmware's prompt is up once its title line's cyan shows.
    wait_pixel "$WORK/start.png" 2 2 198,255,255 || fail "no prompt: see $WORK/start.png"
}
stop_run() {
    kill $PID
    wait $PID 2>/dev/null
    PID=
}

# Default keys, French: each key shows its PC key in the plain colour; key
# 0x22, which no PC key plays, in its own.
mkdir -p "$WORK/run"
run_firmware
chord alt+k
wait_for 30 picture_shown "$WORK/keys_default.png" || fail "Alt+K shows no picture: see $WORK/keys_default.png"
# The slash key (row 4, column 45), Q (row 2, column 6), key 0x22 (row 0, column 40).
[ "$(cap_pixel "$WORK/keys_default.png" 45 4)" = $CAP ] || fail "the slash key is not plain with the default keys"
[ "$(cap_pixel "$WORK/keys_default.png" 6 2)" = $CAP ] || fail "the Q key is not drawn"
[ "$(cap_pixel "$WORK/keys_default.png" 40 0)" = $NO_KEY ] || fail "key 0x22 is not drawn as played by no PC key"
[ "$(cap_pixel "$WORK/keys_default.png" 8 0)" = $CAP ] || fail "the MO6's F1 key is not plain with the default keys"
# Escape closes it, and opens no menu: the machine's picture comes back.
chord Escape
wait_for 30 picture_gone "$WORK/closed.png" || fail "Escape does not close the picture"
wait_pixel "$WORK/closed.png" 2 2 198,255,255 || fail "not back to the machine: see $WORK/closed.png"
[ "$(pixel "$WORK/closed.png" "$(window_x 25)" "$(window_y 52)")" != $CYAN ] || fail "Escape opened the main menu"
stop_run

# remap.key moves the slash key to the right bracket, and the settings put
# the picture on F1, which the machine then no longer sees: the MO6's F1 key
# is shown taken.
printf 'K 58 1b\n' >"$WORK/run/remap.key"
mkdir -p "$XDG_CONFIG_HOME/mo6box"
printf '[hotkeys]\nkeys = F1\n' >"$XDG_CONFIG_HOME/mo6box/mo6box.ini"
run_firmware --language en
chord F1
wait_for 30 picture_shown "$WORK/keys_moved.png" || fail "F1 bound in the settings shows no picture"
[ "$(cap_pixel "$WORK/keys_moved.png" 45 4)" = $MOVED ] || fail "the moved slash key is not shown moved: see $WORK/keys_moved.png"
[ "$(cap_pixel "$WORK/keys_moved.png" 6 2)" = $CAP ] || fail "a key remap.key left alone is shown moved"
[ "$(cap_pixel "$WORK/keys_moved.png" 8 0)" = $TAKEN ] || fail "the MO6's F1 key is not shown taken by the picture's F1"
chord F1
wait_for 30 picture_gone "$WORK/closed_f1.png" || fail "F1 does not close the picture"
stop_run
rm -f "$WORK/run/remap.key" "$XDG_CONFIG_HOME/mo6box/mo6box.ini"

# Keys typed while the picture shows, or held as it closes: window_tool's
# machine waits for N, then joystick 0's down, then the left button, and
# stores 0x42 at 0x2000, which ends the run. Given the three that way, it
# must not end.
"$tool" input-roms "$WORK/roms" || fail "no input ROM images"
(cd "$WORK/run" && exec "$MO6BOX" --rom-dir "$WORK/roms" --frames 10000 --exit-on 2000=42 \
    </dev/null >"$WORK/out" 2>"$WORK/err") &
PID=$!
wait_window $PID || fail "no window: $(cat "$WORK/err")"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT / 2))
wait_settled "$WINDOW" "$WORK/machine.png" || fail "the picture did not settle"
chord alt+k
wait_for 30 picture_shown "$WORK/keys_input.png" || fail "Alt+K shows no picture over the input machine"
chord Down
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.2
xdotool keydown n
sleep 0.3
chord Escape
wait_shot "$WINDOW" "$WORK/input_closed.png" same_as "$WORK/machine.png" || fail "the picture did not close"
chord Down
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1; sleep 0.2
xdotool keyup n
sleep 1
kill -0 $PID 2>/dev/null || fail "the machine took the N held as the picture closed"
# The same keys now reach it.
chord n
chord Down
xdotool mousedown 1; sleep 0.2; xdotool mouseup 1
program_ended() { ! kill -0 $PID 2>/dev/null; }
wait_for 60 program_ended || fail "the machine did not see the keys typed after the picture"
wait $PID
status=$?
PID=
[ $status = 0 ] || fail "status $status: $(cat "$WORK/err")"
echo "key picture: ok"
