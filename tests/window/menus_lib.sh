# Helpers of the window tests: a fixture machine, the real program in a
# window, keys and screenshots through xdotool and ImageMagick. Each test
# script sources this file; run_xvfb.sh gives it an X display of its own.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/fixtures.sh"

MO6BOX=$1
WORK=$2
mkdir -p "$WORK/roms"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The six images: the monitor runs the given program from 0xF000 (its bytes
# as a printf format), the other images are all 0xFF.
make_roms() {
    local program=$1 length=$2
    blank_roms "$WORK/roms"
    { printf "$program"; fill $((4094 - length)) '\022'; printf '\360\000'; } >"$WORK/roms/mon_0.bin"
}

# A monitor that paints the screen's first plane with a pattern (each word
# its own address), then reads tape bits for ever, as the ROM hunts for a
# sync byte: when the last eight bits read make 0x5A, it stores 0x5A at
# 0x2100 and stops, so a dump of RAM bank 1 shows the tape was read.
#   F000 LDX #0 / F003 TFR X,D / STD ,X++ / CMPX #$1F40 / BLO F003
#   F00C JSR $F3FD / LDA $2045 / CMPA #$5A / BNE F00C / STA $2100 / BRA *
MONITOR='\216\000\000\037\020\355\201\214\037\100\045\367\275\363\375\266\040\105\201\132\046\366\267\041\000\040\376'
MONITOR_LENGTH=27

# Starts the program in $WORK/run (its current directory) with the given
# flags and waits for its window; the pointer is moved over it, since with
# no window manager the keyboard focus follows the pointer.
start() {
    mkdir -p "$WORK/run"
    (cd "$WORK/run" && exec "$MO6BOX" --rom-dir "$WORK/roms" "$@" </dev/null >"$WORK/out" 2>"$WORK/err") &
    PID=$!
    WINDOW=""
    local end=$((SECONDS + WAIT_SECONDS))
    while [ "$SECONDS" -lt "$end" ]; do
        WINDOW=$(xdotool search --name '^mo6box$' 2>/dev/null | head -1)
        [ -n "$WINDOW" ] && break
        kill -0 "$PID" 2>/dev/null || fail "the program ended before its window opened: $(cat "$WORK/err")"
        sleep 0.1
    done
    [ -n "$WINDOW" ] || fail "no window"
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"
    xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
    # The picture is up once the monitor has painted it: two shots alike,
    # and more than the border's colour.
    shot "$WORK/start.png"
    end=$((SECONDS + WAIT_SECONDS))
    while [ "$SECONDS" -lt "$end" ]; do
        sleep 0.2
        shot "$WORK/start2.png"
        if [ "$(compare -metric AE "$WORK/start.png" "$WORK/start2.png" null: 2>&1)" = "0" ] &&
            [ "$(identify -format %k "$WORK/start2.png")" -gt 2 ]; then
            # Again: the library puts the pointer in the middle of the window
            # it opens, which on a loaded machine can come after the move
            # above, and the dialogs draw the pointer where it is.
            xdotool mousemove --window "$WINDOW" $((WIDTH / 2)) $((HEIGHT - 4))
            return 0
        fi
        mv "$WORK/start2.png" "$WORK/start.png"
    done
    fail "the picture did not settle"
}

key() {
    xdotool key --window "$WINDOW" "$1"
    sleep "${2:-0.2}"
}

# The window as a PNG.
shot() { import -window "$WINDOW" "$1"; }

# A click of the left button at picture pixel (x, y).
click() {
    xdotool mousemove --window "$WINDOW" "$(window_x "$1")" "$(window_y "$2")"
    sleep 0.2
    xdotool mousedown --window "$WINDOW" 1
    sleep 0.2
    xdotool mouseup --window "$WINDOW" 1
    sleep 0.2
}

# The colour of a pixel of a screenshot, as r,g,b (0..255). Menu colours:
CYAN=0,255,255   # palette entry 20, the menus' background
BLUE=0,0,255     # entry 19, their foreground
GREEN=0,129,0    # entry 8 (0, 32, 0), the middle colour of disabled objects
pixel() {
    convert "$1" -format '%[fx:int(255*p{'"$2"','"$3"'}.r)],%[fx:int(255*p{'"$2"','"$3"'}.g)],%[fx:int(255*p{'"$2"','"$3"'}.b)]' info:
}

# Where picture pixel (x, y) of the 320 x 200 screen lies in the window: the
# picture is centred at an integer scale.
SCALE=2
window_x() { echo $(((WIDTH - 320 * SCALE) / 2 + $1 * SCALE + SCALE / 2)); }
window_y() { echo $(((HEIGHT - 200 * SCALE) / 2 + $1 * SCALE + SCALE / 2)); }

# The program answers keys within a frame or two, but a loaded machine can
# be many times slower (make test runs every suite at once): the checks
# below poll the window for a state, for up to a minute, never for a time.
WAIT_SECONDS=60
# wait_pixel FILE X Y COLOUR: picture pixel (X, Y) shows COLOUR in FILE.
wait_pixel() {
    local x y end=$((SECONDS + WAIT_SECONDS))
    x=$(window_x "$2")
    y=$(window_y "$3")
    while :; do
        shot "$1"
        [ "$(pixel "$1" "$x" "$y")" = "$4" ] && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# wait_same FILE REFERENCE: the window looks exactly as REFERENCE.
wait_same() {
    local end=$((SECONDS + WAIT_SECONDS))
    while :; do
        shot "$1"
        [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ] && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# wait_still FILE: FILE is a shot of the window alike to the one taken
# before it: whatever was being drawn is drawn whole.
wait_still() {
    local end=$((SECONDS + WAIT_SECONDS))
    shot "$1.before.png"
    while :; do
        sleep 0.2
        shot "$1"
        [ "$(compare -metric AE "$1.before.png" "$1" null: 2>&1)" = "0" ] && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        mv "$1" "$1.before.png"
    done
}

# wait_change FILE REFERENCE: the window no longer looks as REFERENCE; FILE
# is then shot again a moment later.
wait_change() {
    local end=$((SECONDS + WAIT_SECONDS))
    while :; do
        shot "$1"
        if [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]; then
            sleep 0.3
            shot "$1"
            return 0
        fi
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# Waits up to $1 seconds for the program to end; STATUS is its exit status,
# or "timeout" (the program is then ended).
wait_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        if ! kill -0 "$PID" 2>/dev/null; then
            wait "$PID"
            STATUS=$?
            return
        fi
        sleep 0.1
    done
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    STATUS=timeout
}

# A program still running when the test ends is ended with it, and waited
# for: its exit needs the X server, which run_xvfb.sh stops next (a program
# cut off from its server midway through its exit hangs for ever).
end_program() {
    [ -n "${PID:-}" ] || return 0
    kill "$PID" 2>/dev/null
    for _ in $(seq 1 50); do
        kill -0 "$PID" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$PID" 2>/dev/null
}
trap end_program EXIT

# Escape, then the main menu: a pixel inside its frame, between the credit
# lines and the first button, is the menus' background. The words after
# "no main menu" in the failure, if any, are the arguments.
open_main_menu() {
    key Escape
    wait_pixel "$WORK/main_menu.png" 25 52 $CYAN || fail "no main menu${1:+ $*}: see $WORK/main_menu.png"
    wait_still "$WORK/main_menu.png" || fail "the main menu keeps changing${1:+ $*}: see $WORK/main_menu.png"
}

# From the machine, the main menu's K7 button and its "Mettre une K7 en
# lecture": the file chooser, shot into $WORK/chooser.png.
open_tape_chooser() {
    open_main_menu
    key k
    # The top edge of "Mettre une K7 en lecture", where the main menu has none.
    wait_pixel "$WORK/cassette.png" 100 50 $BLUE || fail "no cassette dialog: see $WORK/cassette.png"
    key l
    wait_chooser
}

# The file chooser is up, shot into $WORK/chooser.png: its bottom left
# corner, where neither the picture nor the dialog before it has the menus'
# cyan. Only then does it take keys: the picture shown between the two
# dialogs does not.
wait_chooser() {
    wait_pixel "$WORK/chooser.png" 10 190 $CYAN || fail "no file chooser: see $WORK/chooser.png"
    wait_still "$WORK/chooser.png" || fail "the file chooser keeps changing: see $WORK/chooser.png"
}
