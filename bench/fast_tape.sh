#!/bin/bash
# Fast tape loading, timed: the window at the machine's own speed on an Xvfb
# display of its own types LOAD, and the seconds from its start until the
# loaded program has run are measured with fast tape loading on and off,
# best of RUNS (default 3). Two tapes: the demo tape (its run ends when it
# stores $A5 at 0x2403, after its picture and tune) and a 30 KB tape made by
# mo6asm (a program that stores $5A at 0x2403 as it starts). Start-up and
# the typing take the same time in both: the difference is the load's.
# Usage: fast_tape.sh MO6BOX MO6ASM ROM_DIR DEMO_TAPE [RUNS]
set -u
mo6box=$(realpath "$1")
mo6asm=$(realpath "$2")
roms=$(realpath "$3")
demo=$(realpath "$4")
runs=${5:-3}
command -v Xvfb >/dev/null || { echo "fast tape: skipped (Xvfb is missing)"; exit 0; }
work=$(mktemp -d /tmp/mo6tape.XXXXXX)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
bench_name="fast tape"
. "$(dirname "$0")/xvfb_display.sh"
# The program's defaults, whatever the settings of the user running the benchmark.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
printf 'pcm.!default { type null }\n' >"$work/alsa.conf"
export ALSA_CONFIG_PATH="$work/alsa.conf"

cat >"$work/big.asm" <<'ASM'
        ORG     $2400
start   LDA     #$5A
        STA     $2403
idle    BRA     idle
        FILL    $A5,30000
        END     start
ASM
"$mo6asm" "$work/big.asm" --k7 "$work/big.k7" >/dev/null || { echo "fast tape: mo6asm failed"; exit 1; }

# seconds TAPE MARK MODE: the best wall time of RUNS runs.
seconds() {
    local best= t0 t1 s
    for _ in $(seq 1 "$runs"); do
        t0=$(date +%s.%N)
        timeout 300 "$mo6box" --rom-dir "$roms" --tape "$1" --type 'load\n' --fast-tape "$3" \
            --frames 100000 --exit-on "$2" </dev/null >"$work/out" 2>&1 ||
            { echo "fast tape: the run failed: $(tail -3 "$work/out")" >&2; return 1; }
        t1=$(date +%s.%N)
        s=$(echo "$t1 - $t0" | bc)
        if [ -z "$best" ] || [ "$(echo "$s < $best" | bc)" = 1 ]; then best=$s; fi
    done
    printf '%.2f' "$best"
}

for tape in "demo:$demo:2403=A5" "30 KB:$work/big.k7:2403=5A"; do
    IFS=: read -r name file mark <<<"$tape"
    size=$(stat -c %s "$file")
    off=$(seconds "$file" "$mark" off) || exit 1
    on=$(seconds "$file" "$mark" on) || exit 1
    echo "fast tape: $name tape ($size bytes), start to program run: $off s at the machine's speed, $on s with fast loading"
done
