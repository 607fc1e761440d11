#!/bin/bash
# The window at the machine's own speed: the program's processor time (user
# and system, from /proc) over SECONDS of wall time, on an Xvfb display of
# its own, first at the free firmware's prompt, then on the machine
# benchmark's program as the monitor. Prints one line of figures.
# Usage: paced_window.sh MO6BOX ROM_DIR MACHINE_WORKLOAD [SECONDS]
set -u
mo6box=$(realpath "$1")
roms=$(realpath "$2")
workload=$(realpath "$3")
seconds=${4:-30}
for tool in Xvfb realpath; do
    command -v "$tool" >/dev/null || { echo "window: skipped ($tool is missing)"; exit 0; }
done
work=$(mktemp -d /tmp/mo6bench.XXXXXX)
xvfb= prog=
cleanup() {
    [ -n "$prog" ] && kill "$prog" 2>/dev/null && wait "$prog" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
bench_name="window"
. "$(dirname "$0")/xvfb_display.sh"
# The program's defaults, whatever the settings of the user running the benchmark.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"

# The bench program runs from the monitor bank; the other images are the
# free firmware's.
mkdir -p "$work/bench_roms"
cp "$roms"/*.bin "$work/bench_roms/"
cp "$workload" "$work/bench_roms/mon_0.bin"
cp "$workload" "$work/bench_roms/mon_1.bin"

ticks=$(getconf CLK_TCK)
# Processor time of the running program in clock ticks (fields 14 and 15).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Per thread of the running program: "TID TICKS SWITCHES", its processor
# time in clock ticks and its voluntary context switches (each one a
# wake-up after a sleep or a wait).
thread_figures() {
    local task
    for task in /proc/$1/task/*; do
        echo "${task##*/} $(awk '{print $14 + $15}' "$task/stat" 2>/dev/null || echo 0)" \
            "$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status" 2>/dev/null || echo 0)"
    done
}

# Percent of one core over `seconds`, after two seconds to settle; the
# threads' shares and wake-ups a second go to $work/threads, busiest first.
paced_percent() {
    (cd "$work" && exec "$mo6box" --rom-dir "$1") </dev/null >"$work/out" 2>"$work/err" &
    prog=$!
    sleep 2
    kill -0 "$prog" 2>/dev/null || { echo "?"; return; }
    local start end
    start=$(cpu_ticks "$prog")
    thread_figures "$prog" >"$work/threads_start"
    sleep "$seconds"
    end=$(cpu_ticks "$prog")
    thread_figures "$prog" >"$work/threads_end"
    kill "$prog" 2>/dev/null
    wait "$prog" 2>/dev/null
    prog=
    awk -v hz="$ticks" -v s="$seconds" '
        NR == FNR { t0[$1] = $2; w0[$1] = $3; next }
        ($1 in t0) { printf "%.2f %.0f\n", 100 * ($2 - t0[$1]) / hz / s, ($3 - w0[$1]) / s }' \
        "$work/threads_start" "$work/threads_end" | sort -rn |
        awk '{ sep = NR > 1 ? "; " : ""; printf "%s%s%% and %s wake-ups/s", sep, $1, $2 }' >"$work/threads"
    awk -v t=$((end - start)) -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

idle=$(paced_percent "$roms")
idle_threads=$(cat "$work/threads")
busy=$(paced_percent "$work/bench_roms")
busy_threads=$(cat "$work/threads")
echo "window: paced at exact speed, ${idle}% of a core at the free firmware's prompt, ${busy}% on the machine benchmark's program (${seconds} s each under Xvfb)"
echo "window threads at the prompt: ${idle_threads}"
echo "window threads on the benchmark's program: ${busy_threads}"
