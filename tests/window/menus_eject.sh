# Taking the media out: É&jecter la K7 in the cassette dialog and É&jecter la
# Mémo 5 in the main menu each say so on the picture and in the title
# (shots: tape_out.png, cartridge_out.png); with nothing left in, the same
# buttons say there is nothing to take out.
. "$(dirname "$0")/menus_lib.sh"
. "$(dirname "$0")/menus_chooser_lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
# The free firmware, whose prompt is blue where the message line goes.
cp "$(dirname "$MO6BOX")"/roms/*.bin "$WORK/roms/"
printf '\132' >"$WORK/game.k7"
{ printf '\155'; fill 8191 '\001'; } >"$WORK/cart.m5"
mkdir -p "$WORK/run"
(cd "$WORK/run" && exec "$MO6BOX" --rom-dir "$WORK/roms" --tape "$WORK/game.k7" --cart "$WORK/cart.m5" \
    </dev/null >"$WORK/out" 2>"$WORK/err") &
PID=$!
wait_window $PID || fail "no window: $(cat "$WORK/err")"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
# The firmware's title line is up: a loaded machine may take a while, and
# the window may still be taking its size.
prompt_up() {
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    shot "$WORK/start.png"
    [ "$(pixel "$WORK/start.png" "$(window_x 2)" "$(window_y 2)")" = 198,255,255 ]
}
wait_for 60 prompt_up || fail "no prompt: see $WORK/start.png"
BLACK=0,0,0
# Inside the message line's black box, over the picture's bottom left,
# where the firmware's screen is blue.
box_x=4 box_y=185
message_gone() {
    shot "$WORK/$1_gone.png"
    [ "$(pixel "$WORK/$1_gone.png" "$(window_x $box_x)" "$(window_y $box_y)")" != $BLACK ]
}
wait_for 60 message_gone start || fail "the picture is black where the message goes: see $WORK/start_gone.png"

# take_out NAME KEYS TEXT: the menu keys, then TEXT in the title and the
# message on the picture, shot into NAME.png; then the line goes again.
take_out() {
    open_main_menu "($1)"
    for k in $2; do key "$k"; done
    title_says "$3" || fail "$1: the title says \"$(xdotool getwindowname "$WINDOW")\", not \"$3\""
    wait_pixel "$WORK/$1.png" $box_x $box_y $BLACK || fail "$1: no message on the picture: see $WORK/$1.png"
    wait_for 30 message_gone "$1" || fail "$1: the message stays: see $WORK/$1_gone.png"
}
take_out tape_out "k j" "tape taken out: game"
take_out cartridge_out "j" "cartridge taken out: cart"
take_out no_tape "k j" "no tape to take out"
take_out no_cartridge "j" "no cartridge to take out"
open_main_menu to quit
key q
wait_exit 30
[ "$STATUS" = 0 ] || fail "QUITTER ended with status $STATUS: $(cat "$WORK/err")"
echo ok
