#!/bin/sh
# make soak: the soak driver of BUILD (the sanitizer build) on the free
# firmware and the demo media of that build, for FRAMES frames (default
# 180000, an hour of machine time) with a random key script from SEED.
# It runs in BUILD/soak, where the debugger's saves and the I/O log land.
set -eu
build=$(cd "$1" && pwd)
frames=${2:-180000}
seed=${3:-$(date +%s)}
mkdir -p "$build/soak"
cd "$build/soak"
echo "soak: $frames frames, seed $seed"
start=$(date +%s)
status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  "$build/mo6soak" "$build/roms" "$build/media" "$frames" "$seed" || status=$?
echo "soak: $(( $(date +%s) - start )) s, exit status $status"
exit $status
