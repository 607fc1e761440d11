#!/bin/bash
# What the desktop knows the window by: its class is the one the desktop
# entry's StartupWMClass names, and it carries our icon, pixel for pixel the
# 64 x 64 PNG.
# Usage: identity_test.sh MO6BOX WORK ICON.png DESKTOP_ENTRY.in
set -u
mo6box=$(realpath "$1")
roms=$(dirname "$mo6box")/roms
work=$2 icon_png=$3 entry=$4
prog_pid=
source "$(dirname "${BASH_SOURCE[0]}")/stop_program.sh"
trap 'stop_program $prog_pid' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/wait_lib.sh"
fail=0

# The PNG as _NET_WM_ICON's numbers: width, height, then 0xAARRGGBB per pixel.
expected_icon() {
    convert "$icon_png" -depth 8 rgba:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
px = [data[i] << 16 | data[i + 1] << 8 | data[i + 2] | data[i + 3] << 24 for i in range(0, len(data), 4)]
side = int(len(px) ** 0.5)
print(",".join(str(v) for v in [side, side] + px))'
}
window_icon() {
    xprop -id "$1" -notype -f _NET_WM_ICON 32c ' $0+' _NET_WM_ICON | sed 's/^_NET_WM_ICON //; s/ //g'
}
expected_icon >"$work/expected_icon"
head -c 6 "$work/expected_icon" | grep -q '^64,64,' || { echo "FAIL: the icon is not 64 x 64"; exit 1; }

(cd "$roms" && exec ../mo6box) </dev/null >"$work/out" 2>"$work/err" &
prog_pid=$!
wait_window $prog_pid || { echo "FAIL: no window"; cat "$work/err"; exit 1; }

class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$class" ] || { echo "FAIL: the desktop entry names no StartupWMClass"; fail=1; }
xprop -id "$WINDOW" WM_CLASS | grep -qx "WM_CLASS(STRING) = \"mo6box\", \"$class\"" ||
    { echo "FAIL: the window's class: $(xprop -id "$WINDOW" WM_CLASS)"; fail=1; }

has_icon() { [ "$(window_icon "$WINDOW")" = "$(cat "$work/expected_icon")" ]; }
wait_for 20 has_icon || { echo "FAIL: the window's icon is not ours: $(window_icon "$WINDOW" | head -c 80)"; fail=1; }

kill -0 $prog_pid 2>/dev/null || { echo "FAIL: the program ended"; cat "$work/err"; fail=1; }
[ $fail = 0 ] && echo "window identity: ok"
exit $fail
