#!/usr/bin/env bash
# An entry point called every frame that loops for ever ("ManageThreads" of the sample's main state): each call is
# stopped at the game's time limit and counted in the log, and after three in a row it is no longer called, said once
# with its line. The game then draws at a playable rate again, which it measures itself once that line is logged.
#   kxgame_frame_loop_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$2
. "$here/game_test.sh"
game_test_frame demo

sed -i 's/<settings /<settings lua_time_limit="0.5" /' "$work/game/game.xml"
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

for count in "1 time-out in a row, 1 in this run" "2 time-outs in a row, 2 in this run" \
  "3 time-outs in a row, 3 in this run"; do
  grep -qF "ManageThreads ran past the time limit of 0.5 s ($where): $count" "$log" ||
    fail "the log does not count the time-out: $count"
done
[ "$(grep -cF "ManageThreads ran past the time limit" "$log")" = 3 ] || fail "ManageThreads was called after it was left out"
[ "$(grep -cF "$left_out" "$log")" = 1 ] || fail "the log does not say once that ManageThreads is left out"
rate=$(sed -n 's/.*measured frame rate: \([0-9.]*\) frames per second.*/\1/p' "$log")
# A frame per time-out would measure 2 frames per second; a game at 20 or more is played.
awk -v r="$rate" 'BEGIN { exit !(r >= 20) }' || fail "the game draws $rate frames per second after the time-outs"
echo "frame loop: three time-outs of ManageThreads counted, then it is left out, said once; the game draws $rate frames per second"
