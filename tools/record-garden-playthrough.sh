#!/usr/bin/env bash
# Records the sample game's play-through that the test kxgame_playthrough plays back: a player made in the
# profile window, the garden level with every object, three misses that lock the cursor, a hint, the key on the
# chest, the shed's close-up closed and opened again, the sliding-tile mini-game (left for the menu by Escape after two
# moves and taken up again by Continue), the level complete window and the
# record table, with the hiding places and the puzzle's shuffle of the fixed seed (tests/app/garden_play.sh). The input
# goes to the game through the X test extension while "kxgame record" writes it down; each step waits for what
# the game's log says and leaves a few seconds more, so that a playback on a slower machine finds every window in
# place. Then one playback on this machine takes the four reference screenshots.
#   tools/record-garden-playthrough.sh <path to kxgame>   (under a display: xvfb-run -a -s "-screen 0 1280x1024x24")
set -euo pipefail
here=$(cd "$(dirname "$0")/../tests/app" && pwd)
data=$here/data
. "$here/game_test.sh" "$1" "$here"
game_test_frame demo

start_copy "$work/game" record garden.replay
wait_log "main menu, no player yet"
sleep 6
python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 179)) type Anna wait 0.5 click $((wx + 512)) $((wy + 221))
wait_log "player Anna created"
sleep 2
at 512 177
wait_log "scene garden shown, 0 of 10"
sleep 4
# Three clicks on the sky, half a second apart (each leaves its mark a moment): the cursor locks for four seconds.
gap=0.5 in_scene 200 100 260 100 320 100
wait_log "the cursor is locked"
sleep 5
at 628 508
wait_log "hint shows"
sleep 1.5
# Every thing where the level says it hides (the seed is fixed: the playback finds them in the same places), then
# the key on the chest.
points=()
for id in coin cup feather apple bell book shell leaf key; do
  read -r x y <<< "$(spot "$id")"
  points+=("$x" "$y")
done
gap=0.8 in_scene "${points[@]}" 420 300
wait_log "the key opened the chest"
sleep 1.5
in_scene 420 292
wait_log "found gem"
sleep 1
in_scene 590 120
wait_log "the shed is open"
sleep 4
in_scene 500 90
wait_log "the shed is closed"
sleep 1
in_scene 590 120
wait_log "the shed is open" 180 2
sleep 1
in_scene $(spot candle)
wait_log "puzzle tiles at"
sleep 4
# The sliding puzzle, its tiles as the log gives them: two moves of the shortest way, then Escape to the menu, Continue
# and the rest of the way.
tiles() { grep -oE "puzzle (shuffled|kept|move [0-9]+|left), tiles [1-8_ ]+" "$log" | tail -1 | sed 's/.*tiles //'; }
gap=0.6 click_cells $(python3 "$here/puzzle_moves.py" "$(tiles)" 2)
wait_log "puzzle move 2,"
sleep 1
menus=$(grep -c "main menu on screen" "$log")
python3 "$here/fake_input.py" key Escape
wait_log "puzzle left"
wait_log "main menu on screen" 180 $((menus + 1))
sleep 2
at 512 177
wait_log "puzzle kept"
wait_log "puzzle tiles at" 180 2
sleep 4
gap=0.6 click_cells $(python3 "$here/puzzle_moves.py" "$(tiles)")
wait_log "level complete in"
sleep 3
at 512 342
wait_log "main menu, Anna"
sleep 2
at 512 309
wait_log "records shown"
sleep 4
close_game
mkdir -p "$data"
cp "$work/game/garden.replay" "$data/garden.replay"
# The waits of a loaded machine need not all be played back.
python3 "$(dirname "$0")/squeeze-replay.py" "$data/garden.replay"
echo "recorded $(( $(stat -c %s "$data/garden.replay") / 16 - 1 )) events into $data/garden.replay"
