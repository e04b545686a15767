#!/usr/bin/env bash
# A script that never ends and the requests to end the game. A click on the main menu runs a handler that makes a
# player (kept in memory until the game saves) and loops without end:
# - past the game's time limit the loop is stopped with a box that names its line; a click on the box's OK closes it
#   (the box takes the mouse although the game had it captured for the press) and the game goes on; a second click
#   shows a box, and would show another and loop: SIGTERM while the first is up ends box, loop and game, and the
#   saves hold both players;
# - with the limit off, SIGTERM, and then SIGHUP, during the loop end the game, its saves written, at once.
#   kxgame_stop_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$2
. "$here/game_test.sh"
game_test_frame demo
# The boxes are part of what is checked.
unset KX_SUPPRESS_MESSAGE_BOXES

cat >> "$work/game/scripts/main.lua" << 'LUA'
-- The stop test's handlers: each click on the main menu makes a player; the first then loops, the second shows two
-- boxes and loops.
StopTest = { clicks = 0 }
function MainMenu.OnMouseDown(window, pos, button, keys, broadcast)
  if broadcast then return false end
  StopTest.clicks = StopTest.clicks + 1
  game.g_ProfileManager.Instance().CreateProfile("Looper" .. StopTest.clicks, false)
  Game.Log("stop test click " .. StopTest.clicks)
  if StopTest.clicks > 1 then
    kx.diag.message.ShowA("Stop test", "a box in a handler")
    kx.diag.message.ShowA("Stop test", "and another")
  end
  while true do end
end
local update = MainMenu.DoUpdate
function MainMenu.DoUpdate(window)
  if StopTest.clicks == 1 and not StopTest.after then
    StopTest.after = true
    Game.Log("stop test: a frame after the loop")
  end
  return update(window)
end
LUA
loop_line=$(grep -n "while true do end" "$work/game/scripts/main.lua" | cut -d: -f1)
box_up() { x_try xwininfo -root -tree | grep -q "\"$1\""; }
box_gone() { ! box_up "$1"; }
# The game's time limit, in seconds (0: none).
limit() { sed -i "s/<settings /<settings lua_time_limit=\"$1\" /" "$work/game/game.xml"; }
# Starts the copy with Ann's saves and waits until its main menu is on show.
start_menu() {
  rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
  write_saves "$(saves_of)" '<Profiles current_profile_name="Ann" >
<profile name="Ann" guid="a11" game_guid="" ></profile>
</Profiles>'
  start_copy "$work/game"
  wait_log "main menu on screen"
}
# Sends signal $1 and expects the game to end with 0 and the players $2... in its saves.
end_by() {
  local signal=$1
  shift
  kill -"$signal" "$game_pid"
  wait_game_end "the game did not end on SIG$signal"
  [ "$status" = 0 ] || fail "the game ended with $status on SIG$signal"
  grep -q "shutdown complete" "$log" || fail "no orderly shut-down on SIG$signal"
  local name
  for name in "$@"; do
    grep -q "<profile name=\"$name\"" "$(saves_of)/saves.xml" ||
      fail "the saves lack $name: $(cat "$(saves_of)/saves.xml" 2>&1)"
  done
}

run=limit
cp "$work/game/game.xml" "$work/game.xml.orig"
# Three seconds: the limit is wall-clock time, and at one second a sanitized game's own drawing script on a loaded
# machine ran past it too (a second box that held the clicks).
limit 3
start_menu
at 400 130
wait_log "stop test click 1"
wait_log "caption: Lua Error" 60
grep -qF "scripts/main.lua\"]:$loop_line" "$log" || fail "the box does not name line $loop_line: $(grep -A2 'caption: Lua Error' "$log")"
wait_until "the box's window" box_up "Lua Error"
read -r bx by bw bh <<< "$(x_try xwininfo -name "Lua Error" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')"
python3 "$here/fake_input.py" click $((bx + bw / 2)) $((by + bh - 40))
wait_until "the box to take the click on its OK" box_gone "Lua Error"
wait_log "stop test: a frame after the loop" 60
at 400 130
wait_until "the handler's box" box_up "Stop test"
end_by TERM Looper1 Looper2
wait_until "the box to end with the game" box_gone "Stop test"
[ "$(grep -c 'caption: Stop test' "$log")" = 2 ] || fail "the handler's boxes were not both logged"

for signal in TERM HUP; do
  run=$signal
  cp "$work/game.xml.orig" "$work/game/game.xml"
  limit 0
  start_menu
  at 400 130
  wait_log "stop test click 1"
  sleep 0.5
  end_by "$signal" Looper1
  ! grep -q "caption: " "$log" || fail "a box was shown: $(grep -A1 'caption: ' "$log")"
done
echo "stop: a loop stopped past the limit with a box naming its line, the box clicked, the game on; SIGTERM with a box up and SIGTERM and SIGHUP during a loop end the game with its saves"
