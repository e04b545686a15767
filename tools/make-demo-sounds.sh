#!/usr/bin/env bash
# Makes the sample game's sounds with sox and oggenc (Debian packages sox and vorbis-tools):
# a calm eight-second music track, a brighter one with a short rising bridge before it, a bird call for the
# background sounds and a short click. The results are committed; run again to remake them.
set -euo pipefail
cd "$(dirname "$0")/../samples/demo"
mkdir -p sounds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An arpeggio as one mono 22.05 kHz wave: arpeggio <out.wav> <seconds per note> <fade-out> <volume> <notes...>,
# each note plucked with a gentle fade.
arpeggio() {
  local out=$1 length=$2 fade=$3 volume=$4
  shift 4
  local parts=() i=0 note
  for note in "$@"; do
    sox -n -r 22050 -c 1 -b 16 "$work/note$i.wav" synth "$length" pluck "$note" fade q 0.01 "$length" "$fade" vol "$volume"
    parts+=("$work/note$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "$out"
}

# Music: a slow arpeggio of four soft chords.
arpeggio "$work/music.wav" 0.5 0.3 0.6 C4 E4 G4 C5  A3 C4 E4 A4  F3 A3 C4 F4  G3 B3 D4 G4
oggenc -Q -q 0 -o sounds/music.ogg "$work/music.wav"

# The brighter track: the same chords higher and faster; the bridge: two seconds of a rising sweep that leads
# from the calm track into it.
arpeggio "$work/bright.wav" 0.4 0.25 0.5 C5 E5 G5 C6  F4 A4 C5 F5  G4 B4 D5 G5  C5 E5 G5 C6
oggenc -Q -q 0 -o sounds/music_bright.ogg "$work/bright.wav"
sox -n -r 22050 -c 1 -b 16 "$work/bridge.wav" synth 2 sine 220-880 fade q 0.3 2 0.3 vol 0.3
oggenc -Q -q 0 -o sounds/music_bridge.ogg "$work/bridge.wav"

# Bird call: three quick falling chirps.
for i in 0 1 2; do
  sox -n -r 22050 -c 1 -b 16 "$work/c$i.wav" synth 0.12 sine 3200-2200 fade q 0.01 0.12 0.05 vol 0.35 pad 0 0.08
done
sox "$work/c0.wav" "$work/c1.wav" "$work/c2.wav" "$work/birds.wav"
oggenc -Q -q 0 -o sounds/birds.ogg "$work/birds.wav"

# Click: 40 ms of a falling square burst.
sox -n -r 22050 -c 1 -b 16 "$work/click.wav" synth 0.04 square 1800-600 fade q 0.002 0.04 0.03 vol 0.5
oggenc -Q -q 2 -o sounds/click.ogg "$work/click.wav"
# Found: two rising bell notes; miss: a short low buzz (the garden level's clicks).
sox -n -r 22050 -c 1 -b 16 "$work/f0.wav" synth 0.12 pluck E5 fade q 0.005 0.12 0.06 vol 0.5
sox -n -r 22050 -c 1 -b 16 "$work/f1.wav" synth 0.25 pluck B5 fade q 0.005 0.25 0.15 vol 0.5
sox "$work/f0.wav" "$work/f1.wav" "$work/found.wav"
oggenc -Q -q 0 -o sounds/found.ogg "$work/found.wav"
sox -n -r 22050 -c 1 -b 16 "$work/miss.wav" synth 0.15 square 110 fade q 0.005 0.15 0.05 vol 0.3
oggenc -Q -q 0 -o sounds/miss.ogg "$work/miss.wav"
ls -l sounds
