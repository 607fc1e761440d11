#!/bin/bash
# Chords shorter than a frame in a real window: Alt+R pressed and let go
# within a few milliseconds, as a quick hand does. Every one must reset the
# machine and none may show its R (or Alt) to the machine. The monitor of
# short_chords.asm counts both, flips its border's colour at each, and
# changes its picture all the time, so that the window is busy presenting
# while the keys come; N ends its count.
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

border() {
    import -window "$WINDOW" "$work/border.png" && convert "$work/border.png" -format "%[pixel:p{2,2}]" info:
}
border_moved() { [ "$(border)" != "$1" ]; }

# send WHAT STEPS...: the steps through key_sender, then a wait for the
# machine to have taken them: its border changes once they reset it or
# reach it (an even number of both leaves it as it was).
send() {
    local what=$1 before
    shift
    before=$(border)
    "$sender" "$@" || { problem "key_sender failed"; return; }
    wait_for 15 border_moved "$before" || problem "$what: neither a reset nor a key"
}

# start NAME: the program, and a wait for its machine to run, keyboard on.
start() {
    rm -f "$work/ram.bin"
    (cd "$work" && exec "$mo6box" --rom-dir "$roms" --frames 3000000 --exit-on 2000=42 \
        --dump-ram "$work/ram.bin") </dev/null >"$work/$1.out" 2>"$work/$1.err" &
    pid=$!
    wait_window $pid || { problem "$1: no window: $(cat "$work/$1.err")"; return 1; }
    xdotool mousemove --window "$WINDOW" 20 20
    import -window "$WINDOW" "$work/$1.png"
    wait_shot "$WINDOW" "$work/$1.moved.png" differs_from "$work/$1.png" ||
        { problem "$1: the picture never moved"; return 1; }
}

# finish NAME: N ends the count; sets resets, keys and first (the key
# number of the first key seen) from the RAM dump ($2000 at 0x4000).
finish() {
    "$sender" n+ 200 n- || problem "key_sender failed"
    program_ended() { ! kill -0 "$pid" 2>/dev/null; }
    if ! wait_for 60 program_ended; then
        problem "$1: the machine never saw N"
        stop_program "$pid"
        pid=
        return 1
    fi
    wait "$pid"
    pid=
    [ -s "$work/ram.bin" ] || { problem "$1: no RAM dump: $(cat "$work/$1.err")"; return 1; }
    read -r resets keys first < <(od -An -tu1 -j $((0x4001)) -N 3 "$work/ram.bin")
}

# Sixteen chords, Alt let go first, held 1 to 15 ms.
if start chords; then
    for hold in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 8; do
        send "Alt+R held $hold ms" Alt_L+ 1 r+ "$hold" Alt_L- 1 r-
    done
    if finish chords; then
        [ "$resets" = 16 ] || problem "16 short Alt+R chords reset the machine $resets times"
        [ "$keys" = 0 ] || problem "16 short Alt+R chords showed $keys keys to the machine (the first: key $first)"
    fi
fi

# The same with R let go first, and with both let go at once.
if start orders; then
    for hold in 2 5 9 14; do
        send "Alt+R held $hold ms, R let go first" Alt_L+ 1 r+ "$hold" r- 1 Alt_L-
        send "Alt+R held $hold ms, let go at once" Alt_L+ 0 r+ "$hold" Alt_L- 0 r-
    done
    if finish orders; then
        [ "$resets" = 8 ] || problem "8 short Alt+R chords in other orders reset the machine $resets times"
        [ "$keys" = 0 ] || problem "8 short Alt+R chords in other orders showed $keys keys (the first: key $first)"
    fi
fi

# Taps of R and of Alt one after the other within a few milliseconds are no
# chord: no reset, and each R reaches the machine (Alt is no MO6 key).
if start apart; then
    for gap in 1 3 6 10; do
        send "R, then Alt $gap ms later" r+ 1 r- "$gap" Alt_L+ 1 Alt_L-
        send "Alt, then R $gap ms later" Alt_L+ 1 Alt_L- "$gap" r+ 1 r-
    done
    if finish apart; then
        [ "$resets" = 0 ] || problem "taps of R and Alt one after the other reset the machine $resets times"
        [ "$keys" = 8 ] || problem "8 taps of R, each beside a tap of Alt, showed $keys keys to the machine"
    fi
fi

# A short tap of R alone still reaches the machine, once per tap.
if start taps; then
    for _ in 1 2 3; do
        send "a 3 ms tap of R" r+ 3 r-
    done
    if finish taps; then
        [ "$resets" = 0 ] || problem "taps of R reset the machine $resets times"
        [ "$keys" = 3 ] || problem "3 short taps of R showed $keys keys to the machine"
    fi
fi
[ $fail = 0 ] && echo "short chords: ok"
exit $fail
