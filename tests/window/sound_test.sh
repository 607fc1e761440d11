#!/bin/bash
# The real Allegro voice: the window program under Xvfb with ALSA's default
# device routed to a WAV file (through ALSA's null device), playing a
# monitor that toggles the buzzer at 250 Hz.
set -u
mo6box=$1 work=$2 tool=$3

cat >"$work/alsa.conf" <<CONF
pcm.!default {
  type file
  slave.pcm "sink"
  file "$work/capture.wav"
  format "wav"
}
pcm.sink { type null }
CONF
mkdir "$work/roms"
"$tool" buzzer-roms "$work/roms" || exit 1
ALSA_CONFIG_PATH="$work/alsa.conf" "$mo6box" --rom-dir "$work/roms" --frames 100 --wav "$work/mixed.wav" \
  </dev/null >"$work/out" 2>"$work/err"
status=$?
[ $status = 0 ] || { echo "mo6box ended with status $status"; cat "$work/err"; exit 1; }
[ -s "$work/capture.wav" ] || { echo "the voice wrote nothing"; cat "$work/err"; exit 1; }

fail=0
check() {  # file, what
  read -r f gap < <("$tool" freq "$1")
  echo "$2: $f Hz, longest period $gap ms"
  awk -v f="$f" 'BEGIN { exit !(f > 240 && f < 260) }' || { echo "FAIL: $2 is no 250 Hz tone"; fail=1; }
  awk -v g="$gap" 'BEGIN { exit !(g < 10) }' || { echo "FAIL: $2 has a gap of $gap ms"; fail=1; }
}
check "$work/capture.wav" "played by the voice"
check "$work/mixed.wav" "mixed"

# The volume is the voice's: half of it plays half as wide, none plays
# silence, and --wav keeps the mixer's stream whatever the volume.
full=$("$tool" span "$work/capture.wav")
for volume in 50 0; do
    sed "s|$work/capture.wav|$work/capture_$volume.wav|" "$work/alsa.conf" >"$work/alsa_$volume.conf"
    ALSA_CONFIG_PATH="$work/alsa_$volume.conf" "$mo6box" --rom-dir "$work/roms" --frames 100 --volume $volume \
        --wav "$work/mixed_$volume.wav" </dev/null >"$work/out_$volume" 2>"$work/err_$volume" ||
        { echo "FAIL: --volume $volume: $(cat "$work/err_$volume")"; fail=1; }
    span=$("$tool" span "$work/capture_$volume.wav")
    echo "volume $volume: span $span of $full"
    awk -v s="$span" -v f="$full" -v v=$volume 'BEGIN { r = s / f; exit !(v == 0 ? s == 0 : r > 0.4 && r < 0.6) }' ||
        { echo "FAIL: at volume $volume the voice spans $span of $full"; fail=1; }
    cmp -s "$work/mixed.wav" "$work/mixed_$volume.wav" || { echo "FAIL: --volume $volume changed the --wav stream"; fail=1; }
done

# A device that cannot be opened is said once on the error stream (and on
# the picture); --sound off asks for silence and hears no word of it.
cat >"$work/broken.conf" <<CONF
pcm.!default { type hw card 99 }
CONF
for sound in on off; do
    ALSA_CONFIG_PATH="$work/broken.conf" "$mo6box" --rom-dir "$work/roms" --frames 20 --sound $sound \
        </dev/null >"$work/out_$sound" 2>"$work/err_$sound"
    status=$?
    [ $status = 0 ] || { echo "FAIL: with no device and --sound $sound, status $status"; fail=1; }
    said=$(grep -c "no sound device" "$work/err_$sound")
    expected=1
    [ $sound = off ] && expected=0
    [ "$said" = $expected ] || { echo "FAIL: --sound $sound with no device: said $said times: $(cat "$work/err_$sound")"; fail=1; }
done
exit $fail
