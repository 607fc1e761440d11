#!/bin/sh
# Runs a self-test cartridge headless on the free firmware and reports it.
# Usage: run.sh MO6BOX ROM_DIR CARTRIDGE WORKDIR
# The cartridge leaves $A5 at $2400 when every check passed; a failing one
# stores its number, the result's low byte, the CC it got and the expected
# CC to $A7D0..$A7D3, which the machine logs to Spy.txt.
set -u
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
mo6box=$(absolute "$1") roms=$(absolute "$2") cart=$(absolute "$3") work=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
"$mo6box" --headless --rom-dir "$roms" --cart "$cart" --frames 300 --exit-on 2400=A5 >run.log 2>&1
status=$?
if [ "$status" -eq 0 ]; then
    echo "self-test passed"
    exit 0
fi
echo "self-test did not pass (mo6box status $status)"
if [ -f Spy.txt ]; then
    check=$(sed -n 's/^\[A7D0\] = \(..\).*/\1/p' Spy.txt)
    result=$(sed -n 's/^\[A7D1\] = \(..\).*/\1/p' Spy.txt)
    got=$(sed -n 's/^\[A7D2\] = \(..\).*/\1/p' Spy.txt)
    expected=$(sed -n 's/^\[A7D3\] = \(..\).*/\1/p' Spy.txt)
    echo "check \$$check failed: result \$$result, CC \$$got, the data sheet's CC \$$expected"
else
    echo "no check reported a failure: the cartridge never finished"
    tail -5 run.log
fi
exit 1
