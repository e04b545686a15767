#!/usr/bin/env bash
# Makes the sample game's sounds with sox and oggenc (Debian packages sox and vorbis-tools):
# a calm eight-second music loop and a short click. The results are committed; run again to remake them.
set -euo pipefail
cd "$(dirname "$0")/../samples/demo"
mkdir -p sounds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Music: a slow arpeggio of four soft chords, each note with a gentle fade, mixed to mono at 22.05 kHz.
notes=(C4 E4 G4 C5  A3 C4 E4 A4  F3 A3 C4 F4  G3 B3 D4 G4)
parts=()
for i in "${!notes[@]}"; do
  sox -n -r 22050 -c 1 -b 16 "$work/n$i.wav" synth 0.5 pluck "${notes[$i]}" fade q 0.01 0.5 0.3 vol 0.6
  parts+=("$work/n$i.wav")
done
sox "${parts[@]}" "$work/music.wav"
oggenc -Q -q 0 -o sounds/music.ogg "$work/music.wav"

# Click: 40 ms of a falling square burst.
sox -n -r 22050 -c 1 -b 16 "$work/click.wav" synth 0.04 square 1800-600 fade q 0.002 0.04 0.03 vol 0.5
oggenc -Q -q 2 -o sounds/click.ogg "$work/click.wav"
ls -l sounds
