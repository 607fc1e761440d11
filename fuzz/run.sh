#!/bin/sh
# Runs every fuzz target for SECONDS over its seed corpus (fuzz/corpus/NAME),
# first replaying its regression fixtures (fuzz/regressions/NAME). A crash
# leaves its input in BUILD/crashes/ and fails the run.
set -eu
bin=$(cd "$1" && pwd)
seconds=${2:-30}
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(cd "$bin/.." && pwd)
status=0
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target" | sed 's/^fuzz_//')
  seeds="$top/fuzz/corpus/$name"
  corpus="$work/corpus/$name"
  # Targets may write files (the I/O log, the debugger's saves under random
  # names): run them in a scratch directory, emptied at every run.
  rm -rf "$work/run-$name"
  mkdir -p "$corpus" "$seeds" "$work/crashes" "$work/run-$name"
  cd "$work/run-$name"
  if [ -d "$top/fuzz/regressions/$name" ] && [ -n "$(ls "$top/fuzz/regressions/$name")" ]; then
    "$target" "$top/fuzz/regressions/$name"/* > "$work/$name.regressions.log" 2>&1 || {
      echo "fuzz $name: a regression fixture fails (see $work/$name.regressions.log)"; status=1; }
  fi
  if "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$work/crashes/$name-" "$corpus" "$seeds" > "$work/$name.log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz $name: $runs inputs in ${seconds}s, no crash"
  else
    echo "fuzz $name: CRASH (input in $work/crashes/, log $work/$name.log)"
    status=1
  fi
  cd "$top"
done
exit $status
