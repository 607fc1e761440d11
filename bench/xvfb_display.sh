# Sourced by the window benchmarks: starts an Xvfb display of their own and
# exports DISPLAY, or prints "NAME: skipped (...)" and ends the benchmark with
# status 0, since a missing display is no figure. Needs $work (a scratch
# folder) and $bench_name; sets $xvfb, which the caller's cleanup kills.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "$bench_name: skipped (Xvfb did not start)"; exit 0; }
export DISPLAY=":$(head -1 "$work/display")"
