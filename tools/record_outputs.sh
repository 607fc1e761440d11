#!/bin/sh
# Records the outputs of a fixed set of headless runs, so that a change that
# must not change behaviour (a move, a faster path) can be checked byte for
# byte: record with the old build, record with the new one, then compare.
#
#   tools/record_outputs.sh BUILD OUTDIR       record every case into OUTDIR
#   tools/record_outputs.sh --compare OLD NEW  compare two recordings
#
# BUILD is a build tree (mo6box, mo6asm, roms/, media/). Each case runs in a
# folder of its own and keeps its screenshot, RAM dump, WAV, snapshot, I/O log
# (Spy.txt) and what the program printed (log.txt, compared without the
# lines that name a folder).
set -u

if [ "${1:-}" = "--compare" ]; then
    old=$2 new=$3 status=0
    for dir in "$old"/*/; do
        name=$(basename "$dir")
        for file in "$dir"* "$new/$name"/*; do
            base=$(basename "$file")
            [ "$base" = log.txt ] && continue
            if ! cmp -s "$old/$name/$base" "$new/$name/$base"; then
                echo "differs: $name/$base"
                status=1
            fi
        done
        if ! diff -q "$old/$name/log.filtered" "$new/$name/log.filtered" >/dev/null 2>&1; then
            echo "differs: $name/log.txt"
            diff "$old/$name/log.filtered" "$new/$name/log.filtered" | head -5
            status=1
        fi
    done
    [ "$status" = 0 ] && echo "outputs identical"
    exit $status
fi

build=$(cd "$1" && pwd) out=$2
src=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out/.roms-bench"
out=$(cd "$out" && pwd)
cp "$build"/roms/*.bin "$out/.roms-bench/"
"$build/mo6asm" "$src/bench/machine_workload.asm" --bin "$out/.roms-bench/mon_0.bin" \
    --base 0xF000 --size 0x1000 --fill 0x12 >/dev/null

# run NAME ROMS FRAMES [FLAGS...]
run() {
    name=$1 rom_dir=$2 frames=$3
    shift 3
    mkdir -p "$out/$name"
    (cd "$out/$name" && "$build/mo6box" --headless --rom-dir "$rom_dir" --frames "$frames" \
        --screenshot screen.png --dump-ram ram.bin --wav sound.wav --save-state state.m6s \
        "$@" >log.txt 2>&1; echo "status $?" >>log.txt)
    grep -v -e "$build" -e "$out" "$out/$name/log.txt" >"$out/$name/log.filtered"
}

roms=$build/roms media=$build/media
run prompt "$roms" 300
run modes "$roms" 900 --type 'modes\n'
run colors "$roms" 900 --type 'colors\n'
run beep "$roms" 600 --type 'beep\n'
run dac "$roms" 600 --type 'dac\n'
run mem "$roms" 600 --type 'mem\ndump 2000\n'
run tape "$roms" 2500 --tape "$media/demo.k7" --type 'load\n'
run cart "$roms" 900 --cart "$media/demo.m5"
run bench_program "$out/.roms-bench" 300
run selftest "$roms" 300 --cart "$build/tests/selftest/cpu_flags_0.m5"
run resumed "$roms" 300 --load-state "$out/tape/state.m6s"
run debugger "$roms" 200 --keys "$src/tools/record_outputs.keys" --console-log console.txt
echo "recorded $(ls -d "$out"/*/ | wc -l) cases in $out"
