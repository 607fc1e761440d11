# Waits of the window tests for a condition, never for a fixed time: a loaded
# machine (make test runs every suite at once) can be many times slower than
# an idle one at opening a window, drawing a picture or answering a key.
# Sourced by the test scripts; each wait gives up after a generous deadline.

# wait_for SECONDS COMMAND...: true once COMMAND succeeds (tried every tenth
# of a second), false once SECONDS have passed without.
wait_for() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# wait_window PID: WINDOW is the program's window, by its name; false
# if the program PID ends first or no window shows within a minute.
wait_window() {
    local pid=$1 end=$((SECONDS + 60))
    while :; do
        WINDOW=$(xdotool search --name '^mo6box$' 2>/dev/null | head -1)
        [ -n "$WINDOW" ] && return 0
        kill -0 "$pid" 2>/dev/null || return 1
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.1
    done
}

# wait_settled WINDOW FILE: FILE is a shot of WINDOW alike to the one taken
# half a second before it; false if the picture keeps changing for a minute.
wait_settled() {
    local window=$1 file=$2 end=$((SECONDS + 60))
    import -window "$window" "$file.before.png" || return 1
    while :; do
        sleep 0.5
        import -window "$window" "$file" || return 1
        [ "$(compare -metric AE "$file.before.png" "$file" null: 2>&1)" = 0 ] && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        mv "$file" "$file.before.png"
    done
}

# wait_shot WINDOW FILE TEST...: shoots WINDOW into FILE until the command
# TEST (given FILE as its last argument) succeeds; false after a minute.
wait_shot() {
    local window=$1 file=$2 end=$((SECONDS + 60))
    shift 2
    while :; do
        import -window "$window" "$file" && "$@" "$file" && return 0
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

# same_as REFERENCE FILE / differs_from REFERENCE FILE: FILE is (is not)
# pixel for pixel REFERENCE, for wait_shot.
same_as() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
differs_from() { ! same_as "$@"; }
