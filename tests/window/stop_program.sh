# stop_program PID...: ends programs a window test started, and waits for
# them, before the test stops its X server: a program whose server goes away
# in the middle of its own exit hangs in the library for ever.
stop_program() {
    local pid
    for pid in "$@"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null
    done
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        for _ in $(seq 1 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$pid" 2>/dev/null
    done
    return 0
}
