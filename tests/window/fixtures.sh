# Pieces the window tests share, sourced by them: a failure noted without
# ending the test (the test ends with status $fail), n bytes of one value,
# and the five ROM images besides the monitor's.
fail=0
problem() {
    echo "FAIL: $*"
    fail=1
}

# n bytes of one value (octal escape), on standard output.
fill() { head -c "$1" /dev/zero | tr '\0' "$2"; }

# blank_roms DIR: b128.bin, extramon.bin, b01.bin, prefs.bin and mon_1.bin,
# all 0xFF; the test writes mon_0.bin, whose program runs.
blank_roms() {
    mkdir -p "$1"
    fill 16384 '\377' >"$1/b128.bin"
    fill 16384 '\377' >"$1/extramon.bin"
    fill 12288 '\377' >"$1/b01.bin"
    fill 12288 '\377' >"$1/prefs.bin"
    fill 4096 '\377' >"$1/mon_1.bin"
}
