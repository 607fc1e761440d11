#!/bin/bash
# The start-up key wait. Started in the foreground of a terminal, the program
# draws its banner and "Appuyez sur une touche / Hit any key!" in the window
# and runs no frame until a key is pressed there. As a background job
# (`mo6box &`) it is neither stopped by the terminal nor kept waiting, and a
# headless run never waits.
# Usage: start_key_test.sh MO6BOX WORK TERMINAL_RUN
set -u
mo6box=$(realpath "$1")
work=$2
terminal_run=$3
roms=$(dirname "$mo6box")/roms
prog_pid=
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
trap 'stop_program $prog_pid' EXIT
fail=0

# 100 frames take two seconds at the machine's speed: ending at all (within
# a limit that leaves a loaded machine room) shows that nothing waited for a
# key.
"$terminal_run" bg 60 "$mo6box" --rom-dir "$roms" --frames 100 >"$work/bg.out" 2>"$work/bg.err"
status=$?
[ $status = 0 ] || { echo "FAIL: a background start ended with $status"; cat "$work/bg.err"; fail=1; }
"$terminal_run" fg 60 "$mo6box" --rom-dir "$roms" --headless --frames 100 >"$work/headless.out" 2>"$work/headless.err"
status=$?
[ $status = 0 ] || { echo "FAIL: a headless start on a terminal ended with $status"; cat "$work/headless.err"; fail=1; }

"$terminal_run" fg 150 "$mo6box" --rom-dir "$roms" --frames 25 >"$work/fg.out" 2>"$work/fg.err" &
prog_pid=$!
wait_window $prog_pid || { echo "FAIL: no window"; cat "$work/fg.err"; exit 1; }
window=$WINDOW
sleep 1.5
kill -0 $prog_pid 2>/dev/null || { echo "FAIL: the program did not wait for a key"; cat "$work/fg.out"; exit 1; }
# The console screen sits at (64, 56) of the window, 16 pixel rows a text
# line; the banner starts on line 2. Lines with text must show lit pixels,
# the blank lines between none.
lit() {  # lit LINE: the share of lit pixels in that text line
    convert "$work/waiting.png" -crop "640x16+64+$((56 + ($1 - 1) * 16))" +repage -colorspace gray \
        -threshold 30% -format "%[fx:mean]" info:
}
# The prompt's line is drawn last.
prompt_drawn() { [ "$(lit 12)" != 0 ]; }
wait_shot root "$work/waiting.png" prompt_drawn || { echo "FAIL: no prompt in the window"; fail=1; }
for line in 2 3 4 5 8 9 10 12; do
    [ "$(lit $line)" != 0 ] || { echo "FAIL: text line $line of the banner is blank"; fail=1; }
done
for line in 1 6 7 11 13 20; do
    [ "$(lit $line)" = 0 ] || { echo "FAIL: line $line should be blank"; fail=1; }
done
# The prompt's 37 characters from column 2: its lit pixels end at the 38th
# column's cell.
convert "$work/waiting.png" -crop "640x16+64+$((56 + 11 * 16))" +repage -colorspace gray -threshold 30% \
    -trim -format "%X %w" info: >"$work/prompt" 2>/dev/null
read -r left width <"$work/prompt"
left=${left#+}
right=$((left + width))
{ [ "$left" -ge 8 ] && [ "$left" -lt 16 ] && [ $right -gt 288 ] && [ $right -le 304 ]; } ||
    { echo "FAIL: the prompt line spans $left..$right, not 8..304"; fail=1; }

xdotool mousemove --window "$window" 100 100
xdotool key --window "$window" space
program_ended() { ! kill -0 $prog_pid 2>/dev/null; }
if ! wait_for 60 program_ended; then
    echo "FAIL: still waiting after a key"
    fail=1
else
    wait $prog_pid
    status=$?
    [ $status = 0 ] || { echo "FAIL: the run ended with $status after the key"; cat "$work/fg.err"; fail=1; }
fi
grep -q "Appuyez sur une touche / Hit any key!" "$work/fg.out" || { echo "FAIL: no banner on the terminal"; fail=1; }
[ $fail = 0 ] && echo "start key: ok"
exit $fail
