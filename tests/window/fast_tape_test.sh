#!/bin/bash
# The demo tape loaded in the window, at the machine's speed (paced): with
# fast tape loading (the default) the frames stop waiting for the tick while
# the tape is read and wait again after it, which the program says as it
# goes; without it, nothing is said. Either way the loaded program runs to
# its end (it stores $A5 at 0x2403) and the machine ends with the same RAM.
set -u
mo6box=$(realpath "$1")
work=$2
build=$(dirname "$mo6box")
fail=0
for mode in on off; do
    timeout 60 "$mo6box" --rom-dir "$build/roms" --tape "$build/media/demo.k7" --type 'load\n' \
        --fast-tape $mode --frames 1000 --exit-on 2403=A5 --dump-ram "$work/ram_$mode.bin" \
        </dev/null >"$work/out_$mode" 2>"$work/err_$mode"
    status=$?
    [ $status = 0 ] || { echo "FAIL: --fast-tape $mode: status $status (3: the program never ended)"; cat "$work/err_$mode"; fail=1; }
done
from=$(sed -n 's/^mo6box: fast tape loading from frame \([0-9]*\)$/\1/p' "$work/out_on")
back=$(sed -n "s/^mo6box: the machine's own speed again at frame \([0-9]*\): .*/\1/p" "$work/out_on")
if [ -z "$from" ] || [ -z "$back" ] || [ "$from" -ge "$back" ]; then
    echo "FAIL: no stretch of fast loading said: $(cat "$work/out_on")"
    fail=1
fi
if grep -q "fast tape\|own speed again" "$work/out_off"; then
    echo "FAIL: --fast-tape off loaded fast: $(grep "mo6box:" "$work/out_off")"
    fail=1
fi
cmp -s "$work/ram_on.bin" "$work/ram_off.bin" || { echo "FAIL: the RAM differs with fast tape loading"; fail=1; }
[ $fail = 0 ] && echo "fast tape loading from frame $from to $back: ok"
exit $fail
