#!/usr/bin/env bash
# The sample's menus as a player meets them: "Play as" takes the player chosen and closes the Players window; Escape
# leaves the garden, and the shed's close-up, for the main menu as the Menu button does; a double click on the
# puzzle's Menu button leaves the puzzle and quits nothing (the main menu's Quit is elsewhere); Escape closes the
# Players, Options and Records windows, and on the bare main menu asks whether to quit. The buttons' tool tips, seen
# on the screen: a greyed New game shows none, one up goes when its button greys under the pointer or the new game's
# question opens over it, and the Hint button's leaves its charge bar clear.
#   kxgame_menus_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo

# Ann has the shed open in a garden under way; Bob, the current player, has found everything and is at the puzzle.
write_saves "$(saves_of)" '<Profiles current_profile_name="Bob" >
<profile name="Ann" guid="a11" game_guid="" ><var name="garden_state" value="1" /><var name="garden_key" value="2" /><var name="garden_closeup" value="1" /></profile>
<profile name="Bob" guid="b0b" game_guid="" ><var name="garden_state" value="1" /><var name="garden_found" value="1023" /><var name="garden_key" value="2" /><var name="garden_elapsed" value="60" /></profile>
</Profiles>'
start_copy "$work/game"
wait_log "main menu, Bob"
wait_log "main menu on screen"
# The main menu's buttons, the Players window's list lines and "Play as" (design coordinates).
play="512 177" players="512 353" first_line="512 271" second_line="512 290" play_as="428 377"
menus=1
menu_again() {
  menus=$((menus + 1))
  wait_log "main menu on screen" 120 "$menus"
}

run=play_as
at $players
wait_log "players on screen"
at $first_line $play_as
wait_log "player Ann picked"
menu_again
# The window is gone: the menu's Continue takes the click.
at $play
wait_log "menu play"

run=escape
wait_log "scene garden on screen"
python3 "$here/fake_input.py" key Escape
wait_log "saved \(menu\): .*, shed open"
wait_log "main menu, Ann"
wait_log "main menu on screen" 120 $((menus + 1))
menus=$((menus + 1))
at $play
wait_log "scene garden on screen" 120 2
in_scene 500 90
wait_log "the shed is closed"
python3 "$here/fake_input.py" key Escape
wait_log "saved \(menu\): .*, garden,"
menu_again

run=double_click
at $players
wait_log "players on screen" 120 2
at $second_line $play_as
wait_log "player Bob picked"
menu_again
at $play
wait_log "puzzle on screen"
# The Menu button near the top of the puzzle; the second click lands on the main menu as it comes.
python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 156)) click $((wx + 512)) $((wy + 156))
wait_log "puzzle left, tiles"
menu_again
# And on the settled menu, a click where the puzzle's Menu button was meets no button (the next click's window
# opening says it was handled).
at 512 156 $players
wait_log "players on screen" 120 3
! grep -q "menu quit" "$log" || fail "a double click on the puzzle's Menu button quit the game"
kill -0 "$game_pid" 2> /dev/null || fail "the game ended after a double click on the puzzle's Menu button"

# Escape closes the window in front: the Players window just opened, then Options, Records and the new game's
# question (Bob's game is under way) opened from the menu; on the bare menu it asks whether to quit, and Escape there
# keeps the game going.
run=escape_windows
escape() {
  python3 "$here/fake_input.py" key Escape
  wait_log "escape: $1"
}
escape players
menu_again
for row in "options 265" "records 309" "new game question 221"; do
  read -r -a words <<< "$row"
  name=${words[*]:0:${#words[@]}-1} y=${words[-1]}
  at 512 "$y"
  wait_log "$name on screen"
  escape "$name"
  menu_again
done
wait_log "the game under way is kept"
row=""
escape "quit asked"
wait_log "quit question on screen"
escape "quit question"
wait_log "the game goes on"
menu_again
kill -0 "$game_pid" 2> /dev/null || fail "the game ended after Escape on the quit question"
close_game

# --- Tool tips on the sample's own buttons, as the player sees them (screenshots of the window). The game under test
# logs each second of its clock (the pointer is held in the game's time), and F9 ends the game under way on the main
# menu (the menu then greys its New game button as it does for a player without one), with no move of the pointer.
run=tool_tips
new_copy tips
cat >> "$game/scripts/main.lua" << 'LUA'
-- The menus test's clock and its way to end the game under way.
local manageThreads, testSecond = ManageThreads, -1
function ManageThreads()
  local second = math.floor(kx.core.g_Application.GetTimeManager().GetAppTime() / 1000)
  if second ~= testSecond then
    testSecond = second
    kx.diag.LogA("test", kx.diag.LogWarning, "menus test second " .. second)
  end
  return manageThreads()
end
local onKeyDown = MainMenu.OnKeyDown
function MainMenu.OnKeyDown(window, key, ...)
  if key ~= kx.gui.KX_F9 then return onKeyDown(window, key, ...) end
  game.g_ProfileManager.Instance().GetCurrentProfile().SetVariableValue("garden_state", 0)
  Game.Log("test: the game under way ended")
  return true
end
LUA
write_saves "$(saves_of)" '<Profiles current_profile_name="Cid" >
<profile name="Cid" guid="c1d" game_guid="" ><var name="garden_state" value="1" /></profile>
</Profiles>'
start_copy "$game"
wait_log "main menu on screen"
# Design points: New game, and a rest on the sky left of the menu; the part of the screen a tip of New game covers,
# below the pointer and clear of the drawn hand ("w h x y").
new_game="512 221" away="40 40" tip_area="144 18 440 252"
point() { python3 "$here/fake_input.py" move $((wx + $1)) $((wy + $2)); }
# Pixels of the picture $1 that differ from $2 (by more than a tenth of a channel).
differing() { differing_pixels "$1" "$2" 10; }
# Whether the area looks as in the picture $1 (at most a few pixels off), or not (a tip's hundreds).
area_like() {
  local n
  shot "$work/area.png" $tip_area
  n=$(differing "$work/area.png" "$1")
  seen="$n pixels differ from $(basename "$1")"
  [ "$n" -le 10 ]
}
area_unlike() { ! area_like "$1"; }
# Waits for $1 more seconds of the game's clock.
game_seconds() {
  local now
  now=$(grep -c "menus test second" "$log" || true)
  wait_log "menus test second" 60 $((now + $1 + 1))
}
menus_seen=1
menu_back() {
  menus_seen=$((menus_seen + 1))
  wait_log "main menu on screen" 120 "$menus_seen"
}

point $away
game_seconds 1
shot "$work/bare.png" $tip_area
# The new game's question as it opens without a tip: New game clicked at once.
at $new_game
wait_log "new game question on screen"
game_seconds 1
shot "$work/question.png" $tip_area
python3 "$here/fake_input.py" key Escape
wait_log "the game under way is kept"
menu_back
# New game's tip shows over the menu once the pointer rests on the button ...
point $away
point $new_game
wait_until "New game's tip" area_unlike "$work/bare.png"
# ... and goes as the question opens over it (the click made where the pointer rests).
at $new_game
wait_log "new game question on screen" 120 2
game_seconds 1
area_like "$work/question.png" || fail "New game's tip stays over the new game's question ($seen)"
python3 "$here/fake_input.py" key Escape
wait_log "the game under way is kept" 120 2
menu_back
# A tip up goes when its button is greyed under the pointer.
wait_until "New game's tip, back on the menu" area_unlike "$work/bare.png"
python3 "$here/fake_input.py" key F9
wait_log "test: the game under way ended"
game_seconds 2
area_like "$work/bare.png" || fail "New game's tip stays on the button greyed under it ($seen)"
# The greyed button shows none, the pointer held on it two seconds of the game's time.
point $away
point $new_game
game_seconds 2
area_like "$work/bare.png" || fail "the greyed New game shows its tip ($seen)"

# The Hint button's tip leaves its charge bar clear (both found on the level window's bottom row as drawn).
run=hint_tip
at 512 177
wait_log "scene garden on screen"
find_hint_button
bar=$hint_bar
shot "$work/bar.png" $bar
tip_area="120 16 $((hint_x - 60)) $((hint_y + 32))"
shot "$work/under.png" $tip_area
point $hint_x $hint_y
wait_until "the Hint button's tip" area_unlike "$work/under.png"
shot "$work/bar-now.png" $bar
n=$(differing "$work/bar-now.png" "$work/bar.png")
[ "$n" -le 10 ] || fail "the Hint button's tip covers its charge bar ($n of its pixels changed)"
close_game

echo "menus: Play as closes the Players window; Escape leaves the garden and the close-up; a double click on the" \
  "puzzle's Menu button quits nothing; Escape closes the Players, Options and Records windows and asks before quitting;" \
  "tool tips go as their button greys or a window opens over it, a greyed button shows none, and the Hint button's" \
  "leaves its charge bar clear"
