#!/bin/sh
# The include-graph check on small dependency files: each case is a build
# tree of .d files over tests/data/include_circles/tree, the status the check
# must end with and a line it must print.
tool=$1 data=$2
failed=0
check() {
    dir=$1 status=$2 line=$3
    out=$("$tool" "$data/tree" "$data/$dir" 2>&1)
    got=$?
    if [ "$got" != "$status" ] || ! printf '%s\n' "$out" | grep -qF -- "$line"; then
        echo "FAIL $dir: status $got (wanted $status), output:"
        printf '%s\n' "$out"
        failed=1
    fi
}
check circle 1 "circle: app ui"
check allowed 0 "circle: machine/cpu machine/memory (allowed: the processor and its bus)"
check outside 1 "outside the machine: src/machine/cpu/escape.cpp includes src/app/host.h"
check none 1 "no dependency files"
exit $failed
