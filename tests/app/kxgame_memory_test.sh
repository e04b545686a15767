#!/usr/bin/env bash
# The scripts' memory filled by a click's handler, which builds one large table, the game doing what the box says:
# - local: the table is the handler's own; the box says that it was freed and the game goes on, and the game plays
#   on (frames logged) for at least 10 s after the box and then closes normally;
# - global: the table, of small pieces, stays in a global; the box says that the game saves and ends, and it does:
#   a sentence on standard error, its orderly close with quest.OnClose, status 1. Before, it ended some seconds after
#   a box that said it went on, without a word and without quest.OnClose.
#   kxgame_memory_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
# Enough for the sample to play, little enough for one table to fill it.
sed -i 's/lua_memory="[0-9]*"/lua_memory="3"/' "$work/game/game.xml"
cat >> "$work/game/scripts/main.lua" << 'LUA'
-- The memory test's handlers: a click fills the scripts' memory with one table; each 30th frame is logged.
MemoryTest = { mode = os.getenv("KX_MEMORY_TEST"), frames = 0 }
function MainMenu.OnMouseDown(window, pos, button, keys, broadcast)
  if broadcast then return false end
  Game.Log("memory test: filling")
  if MemoryTest.mode == "global" then
    -- Small pieces held for good: a collection frees nothing and leaves no room in one piece either.
    hog = {}
    while true do hog[#hog + 1] = ("x"):rep(4000) .. #hog end
  end
  local t = {}
  for i = 1, 1e8 do t[i] = i end
  return true
end
local update = MainMenu.DoUpdate
function MainMenu.DoUpdate(window)
  MemoryTest.frames = MemoryTest.frames + 1
  if MemoryTest.frames % 30 == 0 then Game.Log("memory test: frame") end
  return update(window)
end
local onClose = quest.OnClose
function quest.OnClose()
  Game.Log("memory test: quest.OnClose")
  return onClose()
end
LUA
start_menu() {
  export KX_MEMORY_TEST=$1
  start_at_menu_as_ann
  at 400 130
  wait_log "memory test: filling"
}
frames() { grep -c "memory test: frame" "$log" || true; }
frames_past() { [ "$(frames)" -gt "$1" ]; }
since_box() { [ $((SECONDS - box_at)) -ge "$1" ]; }

run=local
start_menu local
wait_log "caption: Lua Error" 60
box_at=$SECONDS
grep -qF "what they held was freed and the game goes on" "$log" || fail "the box does not say that the game goes on: $(grep -A1 'caption: Lua Error' "$log")"
# Ten seconds from the box, then one more frame after them: the game still plays.
wait_until "10 s after the box" since_box 10
kill -0 "$game_pid" 2> /dev/null || fail "the game ended within 10 s of the box that said it goes on"
wait_until "a frame 10 s after the box" frames_past "$(frames)"
close_game
! grep -q "memory stays full" "$log" || fail "the game said that its memory stays full: $(grep 'memory stays full' "$log")"

run=global
start_menu global
wait_game_end "the game did not end although its memory stays full"
[ "$status" = 1 ] || fail "the game ended with $status, not 1"
grep -qF "the scripts filled their memory (3 MB); the game saves and ends" "$log" || fail "no box said that the game ends"
grep -qF "the game saves and ends" "$work/game/t73_stderr.txt" ||
  fail "standard error does not say why the game ended: $(cat "$work/game/t73_stderr.txt")"
grep -qF "memory test: quest.OnClose" "$log" || fail "the game ended without quest.OnClose"
grep -q "shutdown complete" "$log" || fail "no orderly shut-down"
echo "memory: a handler's table freed after the box, the game played on for 10 s; a table kept in a global, the game said so and closed in order with status 1"
