#!/bin/bash
# make install and make uninstall into a temporary prefix: the files land
# where the manual and the desktop say, the installed program finds its own
# firmware from any directory, and uninstall removes what install put there
# and nothing else.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR WORK
set -u
source_dir=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work/somewhere"
prefix="$work/prefix with space"
fail=0
ok() { [ "$1" ] || { echo "FAIL: $2"; fail=1; }; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
files="bin/mo6box share/man/man1/mo6box.1 share/applications/mo6box.desktop
  share/icons/hicolor/scalable/apps/mo6box.svg share/icons/hicolor/64x64/apps/mo6box.png
  share/mime/packages/mo6box.xml
  share/mo6box/roms/b128.bin share/mo6box/roms/extramon.bin share/mo6box/roms/b01.bin
  share/mo6box/roms/prefs.bin share/mo6box/roms/mon_0.bin share/mo6box/roms/mon_1.bin
  share/mo6box/media/demo.k7 share/mo6box/media/demo.m5"
for f in $files; do
    ok "$([ -s "$prefix/$f" ] && echo y)" "install left no $f"
done
ok "$([ -x "$prefix/bin/mo6box" ] && echo y)" "the program is not executable"
grep -qx "Exec=\"$prefix/bin/mo6box\" %f" "$prefix/share/applications/mo6box.desktop" ||
    { echo "FAIL: the desktop entry does not start the installed program:"; cat "$prefix/share/applications/mo6box.desktop"; fail=1; }
grep -q "$prefix/share/mo6box/media/demo.k7" "$prefix/share/man/man1/mo6box.1" &&
    ! grep -q "/usr/local\|PREFIX/" "$prefix/share/man/man1/mo6box.1" ||
    { echo "FAIL: the manual page does not name the prefix installed to"; fail=1; }
# Each kind the entry opens is declared with the pattern of its files.
for kind in "application/x-thomson-cassette *.k7" "application/x-mo6-cartridge *.m5" "application/x-mo6box-snapshot *.m6s"; do
    set -- $kind
    grep -q "^MimeType=.*$1;" "$prefix/share/applications/mo6box.desktop" ||
        { echo "FAIL: the desktop entry does not open $1"; fail=1; }
    grep -A2 "type=\"$1\"" "$prefix/share/mime/packages/mo6box.xml" | grep -qF "pattern=\"$2\"" ||
        { echo "FAIL: $1 is not declared with $2"; fail=1; }
done
grep -qx "Icon=mo6box" "$prefix/share/applications/mo6box.desktop" || { echo "FAIL: the desktop entry has no icon"; fail=1; }
# The rebuilt database maps each pattern to a type the entry opens, and so
# does the system's own where it knows the pattern already (*.k7): a second
# type of ours for it would leave a file manager to pick one of the two.
types=$(sed -n 's/^MimeType=//p' "$prefix/share/applications/mo6box.desktop" | tr ';' ' ')
for globs in "$prefix/share/mime/globs2" /usr/share/mime/globs2; do
    [ -f "$globs" ] || continue
    for pattern in k7 m5 m6s; do
        type=$(sed -n "s/^[0-9]*:\([^:]*\):\*\.$pattern\$/\1/p" "$globs" | head -1)
        [ -n "$type" ] || [ "$globs" != "$prefix/share/mime/globs2" ] || { echo "FAIL: $globs has no *.$pattern"; fail=1; }
        [ -z "$type" ] || echo "$types" | grep -qw "$type" ||
            { echo "FAIL: $globs gives *.$pattern the type $type, which the desktop entry does not open"; fail=1; }
    done
done
if command -v man >/dev/null && man --version >/dev/null 2>&1; then
    MANWIDTH=80 man -l "$prefix/share/man/man1/mo6box.1" 2>"$work/man.err" | grep -q "Alt+Shift+R" ||
        { echo "FAIL: the manual page does not read: $(cat "$work/man.err")"; fail=1; }
fi

# From a directory without images, with no images of the user's own.
(cd "$work/somewhere" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
    "$prefix/bin/mo6box" --headless --frames 50 --tape "$prefix/share/mo6box/media/demo.k7") >"$work/run.out" 2>"$work/run.err"
status=$?
ok "$([ $status = 0 ] && echo y)" "the installed program ended with $status: $(cat "$work/run.err")"
grep -qx "ROM images from $prefix/share/mo6box/roms" "$work/run.out" ||
    { echo "FAIL: the installed program did not use the installed firmware:"; head -5 "$work/run.out"; fail=1; }

# A file of the user's own beside ours stays, and so does its directory.
echo mine >"$prefix/share/mo6box/media/mine.k7"
make -s -C "$source_dir" uninstall PREFIX="$prefix" >"$work/uninstall.log" 2>&1 ||
    { echo "FAIL: make uninstall: $(cat "$work/uninstall.log")"; exit 1; }
for f in $files; do
    ok "$([ ! -e "$prefix/$f" ] && echo y)" "uninstall left $f"
done
ok "$([ -f "$prefix/share/mo6box/media/mine.k7" ] && echo y)" "uninstall removed a file it did not install"
ok "$([ ! -e "$prefix/share/mo6box/roms" ] && echo y)" "uninstall left the empty roms directory"
make -s -C "$source_dir" uninstall PREFIX=relative >/dev/null 2>&1 && { echo "FAIL: a relative PREFIX was taken"; fail=1; }
[ $fail = 0 ] && echo "install: ok"
exit $fail
