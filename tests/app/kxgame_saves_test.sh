#!/usr/bin/env bash
# The sample game and the player's saves, end to end: a first start says that "options.xml" is not there yet
# without an error, and names it and the scripts' saves folder by paths other programs can open; a damaged
# "options.xml" is named so too; a saves folder that cannot be written is said once and the game goes on; two players from saves
# of before game guids keep a record each; closing during the sliding puzzle comes back to the puzzle, and its end
# says the level is complete; on a lost display the scripts' quest.OnClose runs before the saves are written.
#   kxgame_saves_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
# --- a first start: no options yet is information, not an error. Every path the log and the scripts give is one that
# other programs can open: the saves folder by its name, never by the descriptor the game reaches it through.
cat >> "$work/game/scripts/main.lua" << 'LUA'
local initSavesTest = Init
function Init(...)
  local folder = tostring(game.g_ProfileManager.Instance().GetSavesFolder())
  Game.Log("saves folder " .. folder .. ": test -d gave " .. tostring(os.execute("test -d '" .. folder .. "'")))
  return initSavesTest(...)
end
LUA
export XDG_DATA_HOME=$work/first
start_copy "$work/game"
wait_log "main menu, no player yet"
grep -qF "]: no \"$(saves_of)/options.xml\" yet" "$log" || fail "no information line about the missing options.xml"
! grep -E '\]\[3\]: .*options\.xml' "$log" || fail "the missing options.xml was logged as an error"
grep -qF "saves folder $(saves_of): test -d gave 0" "$log" ||
  fail "the scripts' saves folder is not one a command can use: $(grep 'saves folder' "$log")"
close_game
! grep -n "/proc/" "$log" || fail "the log names a path only the game can open"

# --- a damaged options.xml: kept aside, and the player is told of it by a path they can open.
export XDG_DATA_HOME=$work/damaged
mkdir -p "$(saves_of)"
printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<Options >\r\n' > "$(saves_of)/options.xml"
start_copy "$work/game"
wait_log "main menu, no player yet"
close_game
grep -qF "\"$(saves_of)/options.xml\" is damaged" "$log" || fail "the damaged options.xml was not named"
! grep -n "/proc/" "$log" "$out" || fail "the damaged options.xml was named by a path only the game can open"

# --- a saves folder that cannot be written: said once, and the game plays on and ends normally. An administrator
# writes anywhere, so the game runs without the rights that let it.
export XDG_DATA_HOME=$work/readonly
mkdir -p "$(saves_of)" && chmod 500 "$(saves_of)"
if [ "$(id -u)" = 0 ]; then
  command -v setpriv > /dev/null || skip "no setpriv to run the game without an administrator's rights"
  game_wrapper="setpriv --bounding-set -dac_override,-dac_read_search,-fowner" start_copy "$work/game"
else
  start_copy "$work/game"
fi
wait_log "main menu, no player yet"
wait_log "first frame presented"
close_game
[ "$(grep -c "\]\[3\]: the player's data cannot be saved in \"$(saves_of)\"" "$log")" = 1 ] ||
  fail "the unwritable saves folder was not logged once: $(grep -c 'cannot be saved' "$log")"
[ "$(grep -c 'caption: Saving failed' "$log")" = 1 ] || fail "the player was not told once"
[ -z "$(ls -A "$(saves_of)")" ] || fail "something was written into the read-only folder: $(ls -A "$(saves_of)")"
chmod 700 "$(saves_of)"

# --- Ann and Bob from saves of before game guids: Ann finished the garden with 500 points, Bob has found
# everything and was at the puzzle when the game closed.
export XDG_DATA_HOME=$work/players
write_saves "$(saves_of)" '<Profiles current_profile_name="Bob" >
<profile name="Ann" guid="a11" game_guid="" ><var name="garden_best" value="500" /><var name="garden_state" value="2" /></profile>
<profile name="Bob" guid="b0b" game_guid="" ><var name="garden_state" value="1" /><var name="garden_found" value="1023" /><var name="garden_key" value="2" /><var name="garden_elapsed" value="60" /></profile>
</Profiles>'
start_copy "$work/game"
wait_log "main menu, Bob"
wait_log "main menu on screen"
at 512 177
wait_log "level garden resumed"
wait_log "puzzle shown"
close_game
saves=$(saves_of)/saves.xml
grep -q '<var name="garden_state" value="1" />' "$saves" || fail "closing during the puzzle left the level finished"
[ "$(grep -c 'game_guid=""' "$saves")" = 0 ] || fail "a profile kept an empty game guid"
[ "$(grep -o 'game_guid="[^"]*"' "$saves" | sort -u | wc -l)" = 2 ] || fail "the players do not have a game guid each"

# The next start offers to continue there: the puzzle again, and solved, the level is complete.
start_copy "$work/game"
wait_log "main menu, Bob"
wait_log "main menu on screen"
at 512 177
wait_log "puzzle on screen"
# Each game shuffles anew: the clicks that solve it come from the tiles the log gives, where it says they are.
tiles=$(grep -oE "puzzle (shuffled|kept), tiles [1-8_ ]+" "$log" | tail -1 | sed 's/.*, tiles //')
[ -n "$tiles" ] || fail "the log gives no tiles of the puzzle"
# shellcheck disable=SC2046 # one cell per word
gap=0.8 click_cells $(python3 "$here/puzzle_moves.py" "$tiles")
wait_log "level complete in"
grep -q '<var name="garden_state" value="2" />' "$saves" || fail "the solved puzzle did not complete the level"
score=$(grep -oE "level complete in [0-9]+ s with [0-9]+ hints, score [0-9]+" "$log" | grep -oE '[0-9]+$')
wait_log "level complete on screen"
at 512 342
wait_log "main menu, Bob" 180 2
wait_log "main menu on screen" 180 2
at 512 309
wait_log "records shown"
grep -qE "\]: record 1 Bob $score$" "$log" || fail "Bob's $score is not first: $(grep -E '\]: record ' "$log")"
grep -qE "\]: record 2 Ann 500$" "$log" || fail "Ann's record does not stand beside Bob's: $(grep -E '\]: record ' "$log")"
close_game
! grep -q "Lua Error" "$log" || fail "a script reported an error"

# --- a lost display: the main state's quest.OnClose (here it adds a player) runs before the saves are written.
export XDG_DATA_HOME=$work/lost
cat >> "$work/game/scripts/init.lua" << 'EOF'
local close = quest.OnClose
function quest.OnClose()
  game.g_ProfileManager.Instance().CreateProfile("Closer", false)
  return close()
end
EOF
start_display 1024x768x24
DISPLAY=$server_display start_game "$work/game"
wait_log "first frame presented"
stop_display
wait_game_end "the game still runs two minutes after its display was lost"
[ "$status" = 1 ] || fail "the game ended with $status after its display was lost"
grep -q "The display connection was lost" "$log" || fail "the log does not say the display was lost"
grep -q 'name="Closer"' "$(saves_of)/saves.xml" || fail "quest.OnClose did not run before the saves were written"
echo "saves: options information line, read-only folder said once, puzzle resumed and completed, two records, OnClose before the saves on a lost display"
