#!/usr/bin/env bash
# Where the garden's things hide: a new game draws one of a few places for each, so new games with different seeds
# differ in at least one place, and Continue brings back the places of the game it continues (whatever the seed of
# the new start). A click on a front piece over a thing does not find it; a click on the part in sight does. Resting
# the pointer on a thing to find shows no name.
#   kxgame_garden_places_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo

# The places of the level on show, one "id n" line per thing, from the level's log.
places() { grep -oE "hidden [a-z]+ in place [0-9]+" "$log" | sed 's/hidden //; s/ in place//' | sort; }

new_game() { # $1 seed, $2 player name, $3 data folder
  export KX_GARDEN_SEED=$1 XDG_DATA_HOME=$3
  mkdir -p "$XDG_DATA_HOME"
  start_copy "$work/game"
  wait_log "main menu, no player yet"
  # The name field is the players window's: typing before it settles goes nowhere.
  wait_log "players on screen"
  python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 179)) type "$2" wait 0.3 click $((wx + 512)) $((wy + 221))
  wait_log "player $2 created"
  at 512 177
  wait_log "scene garden shown, 0 of 10"
  grep -q "places drawn (seed fixed $1)" "$log" || fail "the places were not drawn from seed $1"
  ! grep -q "click at none" "$log" || fail "a thing is wholly covered: $(grep "click at none" "$log")"
}

# --- a new game with seed 1.
new_game 1 Ann "$work/data1"
first=$(places)
[ "$(echo "$first" | wc -l)" -ge 10 ] || fail "not every thing was placed: $first"
grep -qE "places drawn .*, [1-9][0-9]* of 10 partly behind the front pieces" "$log" || fail "nothing is partly covered"

# Names on hover: the shed door has one, a thing to find none (a sweep of the pointer must not find things).
move_in_scene() { python3 "$here/fake_input.py" move $((wx + 64 + $1)) $((wy + 55 + $2)); }
move_in_scene 590 120
wait_log "hover: the shed door"
# shellcheck disable=SC2046 # the spot's two coordinates
move_in_scene $(spot coin)
wait_log "hover: (no name|a gold coin)"
! grep -q "hover: a gold coin" "$log" || fail "resting the pointer on the coin shows its name"

# A thing partly behind a front piece: a click on the piece finds nothing (a miss), one on the thing finds it.
line=$(grep -oE "hidden [a-z]+ in place [0-9]+: click at [0-9]+,[0-9]+, behind front_[a-z_]+ at [0-9]+,[0-9]+" "$log" |
  grep -vE "hidden (key|candle) " | head -1) || true
[ -n "$line" ] || fail "no thing to find is partly covered"
id=$(echo "$line" | awk '{print $2}')
read -r cover_x cover_y <<< "$(echo "${line##* at }" | tr , ' ')"
read -r open_x open_y <<< "$(spot "$id")"
in_scene "$cover_x" "$cover_y"
wait_log "nothing at $((64 + cover_x)),$((55 + cover_y))"
! grep -q "found $id" "$log" || fail "a click on the piece in front of the $id found it"
# The thing's spot can be a pixel or two from the piece's: a click there within the double-click time of the miss
# would be its double click, not a press of its own. The miss is in the log, so its press is past: 0.6 s from now
# is past SDL's half second too.
sleep 0.6
in_scene "$open_x" "$open_y"
wait_log "found $id"
close_game

# --- Continue with another seed: the places of the game under way come back.
export KX_GARDEN_SEED=2
start_copy "$work/game"
wait_log "main menu, Ann"
at 512 177
wait_log "level garden resumed"
wait_log "scene garden shown, 1 of 10"
grep -q "places kept" "$log" || fail "Continue drew new places"
[ "$(places)" = "$first" ] || fail "Continue moved things: $(diff <(echo "$first") <(places) | tr '\n' ' ')"
close_game

# --- a new game with seed 2: at least one thing hides elsewhere.
new_game 2 Bea "$work/data2"
second=$(places)
[ "$second" != "$first" ] || fail "seeds 1 and 2 hid everything in the same places"
close_game
! grep -q "Lua Error\|script error" "$log" || fail "a script reported an error"
echo "garden places: seeds 1 and 2 differ in $(diff <(echo "$first") <(echo "$second") | grep -c '^>') places," \
  "Continue keeps them, a front piece keeps its thing from a click"
