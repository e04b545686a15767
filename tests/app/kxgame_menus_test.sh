#!/usr/bin/env bash
# The sample's menus as a player meets them: "Play as" takes the player chosen and closes the Players window; Escape
# leaves the garden, and the shed's close-up, for the main menu as the Menu button does; a double click on the
# puzzle's Menu button leaves the puzzle and quits nothing (the main menu's Quit is elsewhere); Escape closes the
# Players, Options and Records windows, and on the bare main menu asks whether to quit.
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
# The Menu button at the top of the puzzle; the second click lands on the main menu as it comes.
python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 124)) click $((wx + 512)) $((wy + 124))
wait_log "puzzle left, tiles"
menu_again
# And on the settled menu, a click where the puzzle's Menu button was meets no button (the next click's window
# opening says it was handled).
at 512 124 $players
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
echo "menus: Play as closes the Players window; Escape leaves the garden and the close-up; a double click on the" \
  "puzzle's Menu button quits nothing; Escape closes the Players, Options and Records windows and asks before quitting"
