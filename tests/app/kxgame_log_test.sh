#!/usr/bin/env bash
# The log stays readable while the game has a fault that comes back all the time: a window handler that fails at
# every frame for 10 s (and 20 times at least) is written once with its traceback and then counted ("repeated N times in the last M s"), the
# counts adding up to every failure; a font that a whole screen of labels lacks is named once; and OpenAL's own
# complaints about the missing sound device (the game retries it once a second) stay off standard error.
#   kxgame_log_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo

# The main menu's handler fails at every frame until it has failed for 10 s and at least 20 times, then says how many
# times: a slow game floods for longer rather than less, and the counts still have a flood to count.
cat >> "$work/game/scripts/main.lua" << 'LUA'
local failing = { count = 0 }
local update = MainMenu.DoUpdate
function MainMenu.DoUpdate(window)
  local result = update(window)
  if failing.done then return result end
  failing.start = failing.start or os.time()
  if os.time() - failing.start >= 10 and failing.count >= 20 then
    failing.done = true
    Game.Log("log test: the handler failed " .. failing.count .. " times")
    return result
  end
  failing.count = failing.count + 1
  local missing = nil
  return missing.field
end
LUA
# Every label of the menu's text look.
sed -i 's/<label_template id="demo_text" font="basefont"/<label_template id="demo_text" font="nosuchfont"/' \
  "$work/game/properties/guitemplates.xml"
grep -q 'font="nosuchfont"' "$work/game/properties/guitemplates.xml" || fail "the label look was not changed"

start_copy "$work/game"
wait_log "log test: the handler failed [0-9]+ times" 180
failures=$(grep -oE "the handler failed [0-9]+ times" "$log" | grep -oE "[0-9]+")
close_game

fault="attempt to index local 'missing' (a nil value)"
# Written once in full (the box's line and the script's line, each with its traceback), then only counted.
counts=$(grep -F "$fault" "$log" | grep -E "\]: repeated [0-9]+ times in the last [0-9]+ s: Lua Error: " || true)
full=$(grep -F "$fault" "$log" | grep -vc "\]: repeated " || true)
[ "$full" -le 2 ] || fail "the fault is written in full $full times"
[ "$(grep -c "stack traceback" "$log")" -le 2 ] || fail "the traceback is repeated"
grep -F "$fault" "$log" | grep -q "\[lua\]\[3\]: " || fail "the fault's own line is missing"
[ -n "$counts" ] || fail "no line counts the repeated fault"
[ "$(printf '%s\n' "$counts" | wc -l)" -le 3 ] || fail "the fault is counted in too many lines: $counts"
# Every failure after the first is in a count.
total=$(printf '%s\n' "$counts" | grep -oE "repeated [0-9]+" | awk '{sum += $2} END {print sum}')
[ "$total" = $((failures - 1)) ] || fail "the counts add up to $total, the handler failed $failures times"

# The missing font: once, however many labels lack it (and then counted).
named=$(grep 'no font "nosuchfont"' "$log" | grep -vc "\]: repeated " || true)
[ "$named" = 1 ] || fail "the missing font is named $named times"

# No sound device here: the log says so once, and standard error has none of OpenAL's own lines.
[ "$(grep -c 'Cannot initialize audio subsystem' "$log")" = 1 ] || fail "the missing sound device is not said once"
! grep -q "AL lib" "$out" || fail "OpenAL's own complaints reach standard error: $(grep -c "AL lib" "$out") lines"
echo "kxgame log: a fault of every frame once and counted, a missing font once, OpenAL quiet"
