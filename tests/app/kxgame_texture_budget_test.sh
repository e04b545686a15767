#!/usr/bin/env bash
# A font picture far larger than the texture budget: the minimal game with its font's picture widened to 8192 x 8192
# pixels (256 MiB decoded, where the budget unloads down to 96 MiB), the glyphs where they were. The surface stays
# loaded while it is drawn: the game presents its first frame no later than two loads of that picture after its menu
# starts, draws a frame in under a tenth of the time its one load of that picture took in the same run (a surface
# unloaded right after its load is decoded again at every draw, and a frame then takes as long as that load: judged
# within the run, as another run on a shared machine may have met another load), keeps its memory (its peak resident
# size) under 1 GB, and says once which surface exceeds the budget.
#   kxgame_texture_budget_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame minimal

# The game counts the frames it draws in these seconds (after two to settle from its first), logs them and ends.
export KX_MEASURE_FRAMES_SECONDS=3

# The game's peak resident size so far (kB) in peak, while it runs.
note_peak() {
  local hwm
  hwm=$(awk '/^VmHWM:/{print $2}' "/proc/$game_pid/status" 2> /dev/null) || true
  [ -z "$hwm" ] || [ "$hwm" -le "$peak" ] || peak=$hwm
}
first_frame_seen() {
  note_peak
  logged "first frame presented" 1 && return 0
  kill -0 "$game_pid" 2> /dev/null || fail "the game ended before its first frame"
  return 1
}
game_ended() {
  note_peak
  ! kill -0 "$game_pid" 2> /dev/null
}
# One measured run of the copy in $work/game: sets first (seconds to the first frame), frames and peak.
measured_run() {
  peak=0
  local started=$SECONDS
  start_game "$work/game"
  wait_until "the first frame" first_frame_seen
  first=$((SECONDS - started))
  wait_until "the end of the measured run" game_ended
  wait_game_end
  [ "$status" = 0 ] || fail "the game ended with $status"
  frames=$(sed -n 's/.*measured frame rate: .* (\([0-9]*\) frames in .*/\1/p' "$log" | tail -n 1)
  [ -n "$frames" ] || fail "the game logged no measured frame rate"
}

run=own
measured_run
own_first=$first own_frames=$frames

run=widened
python3 "$here/widen_png.py" "$work/game/fonts/basefont.png" "$work/game/fonts/wide.png" 8192
mv "$work/game/fonts/wide.png" "$work/game/fonts/basefont.png"
measured_run
# From the menu's start, before any frame, to the line that follows the picture's load: its load and a little more;
# and from there to the first frame.
read -r load to_first <<< "$(awk -v a='start_menu "title_menu"' -v b='surface "fonts/basefont.png" of 8192x8192' \
  -v f='first frame presented' '
  function stamp(line, p) { split(substr(line, 2, 12), p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] + p[4] / 1000 }
  !seenA && index($0, a) { seenA = 1; ta = stamp($0) }
  !seenB && index($0, b) { seenB = 1; tb = stamp($0) }
  !seenF && index($0, f) { seenF = 1; tf = stamp($0) }
  END { if (seenA && seenB && seenF) printf "%.3f %.3f", tb - ta, tf - ta }' "$log")"
measured=$(sed -n 's/.*measured frame rate: .* frames in \([0-9.]*\) s).*/\1/p' "$log" | tail -n 1)
[ -n "$load" ] && [ -n "$measured" ] || fail "the log does not show when the picture was loaded or how long was measured"
# A game that decodes the picture again for each frame it draws shows its first frame late, if ever.
awk -v f="$to_first" -v l="$load" 'BEGIN { exit !(f <= 2 * l) }' ||
  fail "the first frame came $to_first s after the menu's start, where the picture's load took $load s"
awk -v f="$frames" -v m="$measured" -v l="$load" 'BEGIN { exit !(f >= 2 && m / f * 10 <= l) }' ||
  fail "$frames frames drawn in $measured s, where the picture's load took $load s"
[ "$peak" -lt 1048576 ] || fail "the game's peak resident size was $peak kB"
logged 'surface "fonts/basefont.png" of 8192x8192 takes 256 MiB, more than the 96 MiB that unloading brings' 1 ||
  fail "the log did not name the surface larger than the budget"
[ "$(grep -c "that unloading brings the textures down to" "$log")" = 1 ] ||
  fail "the surface larger than the budget was named twice"
echo "an 8192 x 8192 font picture: first frame after $first s ($own_first s with its own), $frames frames in the" \
  "measured time ($own_frames), peak resident size $((peak / 1024)) MiB"
