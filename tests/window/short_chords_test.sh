#!/bin/bash
# Chords shorter than a frame in a real window: Alt+R pressed and let go
# within a few milliseconds, Alt first, as a quick hand does. Every one must
# reset the machine and none may show its R (or Alt) to the machine. The
# monitor of short_chords.asm counts both, and changes its picture all the
# time, so that the window is busy presenting while the keys come; N ends
# its count.
set -u
mo6box=$(realpath "$1")
work=$2
mo6asm=$3
sender=$4
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fixtures.sh"
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
pid=
trap 'stop_program $pid' EXIT

roms=$work/roms
blank_roms "$roms"
"$mo6asm" "$(dirname "${BASH_SOURCE[0]}")/short_chords.asm" --bin "$roms/mon_0.bin" --base 0xF000 \
    --size 0x1000 --fill 0x12 || exit 1

# The counts the monitor left, from the dump of its RAM ($2000 is at 0x4000):
# "resets keys first".
counts() {
    od -An -tu1 -j $((0x4001)) -N 3 "$work/ram.bin" | awk '{print $1, $2, $3}'
}

# run NAME STEPS...: the program, the key steps for key_sender, then N;
# sets resets, keys and first from what the machine counted.
run() {
    local name=$1
    shift
    rm -f "$work/ram.bin"
    (cd "$work" && exec "$mo6box" --rom-dir "$roms" ${SPEED:-} --frames 3000000 --exit-on 2000=42 \
        --dump-ram "$work/ram.bin") </dev/null >"$work/$name.out" 2>"$work/$name.err" &
    pid=$!
    wait_window $pid || { problem "$name: no window: $(cat "$work/$name.err")"; return 1; }
    xdotool mousemove --window "$WINDOW" 20 20
    # The machine runs, its keyboard on, once its picture moves.
    import -window "$WINDOW" "$work/$name.png"
    wait_shot "$WINDOW" "$work/$name.moved.png" differs_from "$work/$name.png" ||
        { problem "$name: the picture never moved"; return 1; }
    "$sender" "$@" 300 n+ 200 n- || { problem "$name: key_sender failed"; return 1; }
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        problem "$name: the machine never saw N"
        stop_program "$pid"
        pid=
        return 1
    fi
    wait "$pid"
    pid=
    [ -s "$work/ram.bin" ] || { problem "$name: no RAM dump: $(cat "$work/$name.err")"; return 1; }
    read -r resets keys first < <(counts)
}

# Sixteen chords, Alt let go first, held 1 to 15 ms, a quarter of a second
# apart: sixteen resets, no key.
steps=()
for hold in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 8; do
    steps+=(Alt_L+ 1 r+ "$hold" Alt_L- 1 r- 250)
done
if run chords "${steps[@]}"; then
    [ "$resets" = 16 ] || problem "16 short Alt+R chords reset the machine $resets times"
    [ "$keys" = 0 ] || problem "16 short Alt+R chords showed $keys keys to the machine (the first: key $first)"
fi

# The same with R let go first, and with both let go at once.
steps=()
for hold in 2 5 9 14; do
    steps+=(Alt_L+ 1 r+ "$hold" r- 1 Alt_L- 250 Alt_L+ 0 r+ "$hold" Alt_L- 0 r- 250)
done
if run orders "${steps[@]}"; then
    [ "$resets" = 8 ] || problem "8 short Alt+R chords in other orders reset the machine $resets times"
    [ "$keys" = 0 ] || problem "8 short Alt+R chords in other orders showed $keys keys (the first: key $first)"
fi

# Taps of R and of Alt one after the other within a few milliseconds are no
# chord: no reset, and each R reaches the machine (Alt is no MO6 key).
steps=()
for gap in 1 3 6 10; do
    steps+=(r+ 1 r- "$gap" Alt_L+ 1 Alt_L- 250 Alt_L+ 1 Alt_L- "$gap" r+ 1 r- 250)
done
if run apart "${steps[@]}"; then
    [ "$resets" = 0 ] || problem "taps of R and Alt one after the other reset the machine $resets times"
    [ "$keys" = 8 ] || problem "8 taps of R, each beside a tap of Alt, showed $keys keys to the machine"
fi

# A short tap of R alone still reaches the machine, once per tap.
if run taps r+ 3 r- 250 r+ 3 r- 250 r+ 3 r- 250; then
    [ "$resets" = 0 ] || problem "taps of R reset the machine $resets times"
    [ "$keys" = 3 ] || problem "3 short taps of R showed $keys keys to the machine"
fi
[ $fail = 0 ] && echo "short chords: ok"
exit $fail
