#!/usr/bin/env bash
# An entry point called every frame that loops for ever ("ManageThreads" of the sample's main state): each call is
# stopped at the game's time limit and counted in the log, and after three in a row it is no longer called, said once
# with its line. The game's frames then cost less than a quarter of the limit: the fault, an entry point still
# called, makes each frame cost at least the limit however fast the machine, four times what is accepted, and a
# loaded machine's frames without it stay far below (the game measures them itself once that line is logged). The
# frames with the time-outs, timed in the same run, show that the limit does cost a frame that much.
#   kxgame_frame_loop_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo

# The game's time limit for one call into scripts, in its setting's seconds and in milliseconds.
limit=2 limit_ms=2000
sed -i "s/<settings /<settings lua_time_limit=\"$limit\" /" "$work/game/game.xml"
cat >> "$work/game/scripts/main.lua" << 'LUA'
-- The frame loop test: the script threads' entry point never ends.
function ManageThreads()
  while true do end
end
LUA
loop_line=$(grep -n "^  while true do end$" "$work/game/scripts/main.lua" | tail -n 1 | cut -d: -f1)
where="stopped at [string \"scripts/main.lua\"]:$loop_line"
left_out="ManageThreads is no longer called: it ran past the time limit 3 times in a row ($where)"
# The game counts the frames it draws in the two seconds after the line (and half a second to settle), and ends.
export KX_MEASURE_FRAMES_SECONDS=2 KX_MEASURE_FROM="ManageThreads is no longer called"
start_copy "$work/game"
wait_log "measured frame rate" 120
wait_game_end "the game did not end after its measurement"
[ "$status" = 0 ] || fail "the game ended with $status"

# The log's clock: milliseconds since the game started, of the first line that holds the fixed text $1.
logged_at() {
  grep -F "$1" "$log" | head -n 1 | sed -n 's/^\[\([0-9]*\):\([0-9]*\):\([0-9]*\):\([0-9]*\)\].*/\1 \2 \3 \4/p' |
    awk '{ print (($1 * 60 + $2) * 60 + $3) * 1000 + $4 }'
}
# A frame with the entry point called costs the time-out and the rest of the frame: the second and third time-outs
# are two frames apart. The frames after it is left out must cost less than a quarter of the limit, where one that
# still ran to the limit costs the whole.
first=$(logged_at "$where): 1 time-out in a row")
third=$(logged_at "$where): 3 time-outs in a row")
[ -n "$first" ] && [ -n "$third" ] || fail "the log does not time the time-outs"
before=$(awk -v a="$first" -v b="$third" 'BEGIN { printf "%.1f", (b - a) / 2 }')
after=$(sed -n 's/.*measured frame time: \([0-9.]*\) ms.*/\1/p' "$log")
[ -n "$after" ] || fail "the game did not measure its frame time"
# The limit counts on the coarse monotonic clock (Linux's 6), which lags the log's by up to one of its ticks at each
# call's start: each frame's time-out is past the limit on its clock, and at least the limit less a tick on the log's.
tick_ms=$(python3 -c 'import math, time; print(math.ceil(time.clock_getres(6) * 1000))') ||
  fail "the coarse clock's tick could not be read"
awk -v b="$before" -v l="$limit_ms" -v t="$tick_ms" 'BEGIN { exit !(b >= l - t) }' ||
  fail "a frame with a time-out took $before ms, less than the limit of $limit_ms ms less the limit's clock's tick of $tick_ms ms"
awk -v a="$after" -v l="$limit_ms" 'BEGIN { exit !(a < l / 4) }' ||
  fail "a frame takes $after ms after ManageThreads is left out, over a quarter of the limit of $limit_ms ms (with its time-outs $before ms)"

for count in "1 time-out in a row, 1 in this run" "2 time-outs in a row, 2 in this run" \
  "3 time-outs in a row, 3 in this run"; do
  grep -qF "ManageThreads ran past the time limit of $limit s ($where): $count" "$log" ||
    fail "the log does not count the time-out: $count"
done
[ "$(grep -cF "ManageThreads ran past the time limit" "$log")" = 3 ] || fail "ManageThreads was called after it was left out"
[ "$(grep -cF "$left_out" "$log")" = 1 ] || fail "the log does not say once that ManageThreads is left out"
echo "frame loop: three time-outs of ManageThreads counted, then it is left out, said once; a frame takes $after ms" \
  "after, $before ms with the time-outs"
