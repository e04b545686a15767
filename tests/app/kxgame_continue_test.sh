#!/usr/bin/env bash
# The sample game quit half-way through the garden level and continued: a new player finds two things, takes the
# key and opens the shed, the game is closed, and after a restart "Continue" brings back the same found objects,
# the same inventory and the open shed. Then the saves are damaged: the next start keeps the damaged file aside,
# tells the player in words, and the level still resumes from the last good state.
#   kxgame_continue_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves

# --- first start: a name the rule refuses (blank), then a good one; into the level.
start_copy "$work/game"
wait_log "players on screen"
python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 167)) type "   " wait 0.3 click $((wx + 512)) $((wy + 231))
wait_log 'name ".*" refused: Type a name first'
python3 "$here/fake_input.py" type Bob wait 0.3 click $((wx + 512)) $((wy + 231))
wait_log "player Bob created"
# The menu takes the click once the profile window's closing has played out, which the game says.
wait_log "main menu on screen"
at 512 177
wait_log "scene garden shown, 0 of 10"
# The coin, the cup and the key where the level says they hide.
read -r coin_x coin_y <<< "$(spot coin)"
read -r cup_x cup_y <<< "$(spot cup)"
read -r key_x key_y <<< "$(spot key)"
gap=0.5 in_scene "$coin_x" "$coin_y" "$cup_x" "$cup_y" "$key_x" "$key_y"
wait_log "the key is in the inventory"
in_scene 590 120
wait_log "the shed is open"
close_game
grep -q "saved (close): 2 found, key 1, shed open" "$log" || fail "closing did not save where the player was"

# --- restart (each start begins a new log): the menu offers Continue, which resumes with the same objects found and the key in the inventory.
start_copy "$work/game"
wait_log "main menu, Bob"
wait_log "main menu on screen"
at 512 177
wait_log "level garden resumed"
wait_log "scene garden shown"
grep -q "scene garden shown, 2 of 10 found (coin cup), inventory (key), shed open" "$log" ||
  fail "the level did not resume where it was left: $(grep 'scene garden shown' "$log" | tail -1)"
close_game

# --- damaged saves: kept aside, the player is told, and the last good state still has the level under way.
printf 'damage' >> "$saves/saves.xml"
start_copy "$work/game"
wait_log "The saved game was damaged"
ls "$saves" | grep -q '^saves\.xml\.corrupt-' || fail "the damaged saves were not kept aside: $(ls "$saves")"
wait_log "main menu on screen"
at 512 177
wait_log "level garden resumed"
wait_log "scene garden shown"
grep "scene garden shown" "$log" | grep -q "2 of 10 found (coin cup), inventory (key)" ||
  fail "the last good state was not loaded: $(grep 'scene garden shown' "$log" | tail -1)"
close_game
! grep -q "Lua Error" "$log" || fail "a script reported an error"

# --- Quit on the menu (its last button) ends the game through the application's Stop: the main state's quest.OnClose
# (scripts/init.lua) runs and prints its line, and the game ends with 0.
start_copy "$work/game"
wait_log "main menu on screen"
at 512 441
wait_game_end "Quit did not end the game"
[ "$status" = 0 ] || fail "Quit ended the game with $status"
grep -q "demo: closing" "$work/game/t73_stdout.txt" || fail "Quit did not run the main state's quest.OnClose"
echo "continue: the level resumed with the same objects and inventory, and after damaged saves from the last good state; Quit ran quest.OnClose"
