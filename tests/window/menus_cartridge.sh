# Escape, m opens the file chooser in ./memo5/; the cartridge typed there is
# loaded, with no reset, and the running program reads it at 0xB000 at once;
# Escape, q ends the program with status 0.
. "$(dirname "$0")/menus_lib.sh"
# The monitor paints the screen, then copies 0xB000 to 0x2100 for ever.
#   F000 LDX #0 / F003 TFR X,D / STD ,X++ / CMPX #$1F40 / BLO F003
#   F00C LDA $B000 / STA $2100 / BRA F00C
make_roms '\216\000\000\037\020\355\201\214\037\100\045\367\266\260\000\267\041\000\040\370' 20
mkdir -p "$WORK/run/memo5"
{ printf '\155'; fill 8191 '\001'; } >"$WORK/run/memo5/game.m5"
start --dump-ram "$WORK/ram"
shot "$WORK/before.png"
open_main_menu
key m
wait_chooser
xdotool type --window "$WINDOW" --delay 60 game.m5
sleep 0.3
key Return
wait_same "$WORK/after.png" "$WORK/before.png" || fail "the picture did not come back after the chooser"
open_main_menu the second time
key q
wait_exit 30
[ "$STATUS" = "0" ] || fail "QUITTER ended with status $STATUS: $(cat "$WORK/err")"
[ "$(od -An -tx1 -j $((16384 + 0x100)) -N1 "$WORK/ram" | tr -d ' ')" = "6d" ] ||
    fail "the cartridge was not read: 0x2100 holds $(od -An -tx1 -j $((16384 + 0x100)) -N1 "$WORK/ram")"
echo ok
