#!/usr/bin/env bash
# A sixth level of a new maker, written from the three reference pages alone (data/sixth_level: its XML and scripts,
# with the pictures, font and sounds of the minimal game), played with the pointer: a stick and a string taken into
# the inventory and put together there into a rod (a wrong pair tried first), a question of an owl answered with
# one of two buttons, a tune for the attic and another for the cellar seen close through its hatch, where the rod
# fishes out a cup, and a candle's flame that flickers (an animated picture: the clip format is on none of the
# pages). Started again, the level reads the rod, the cup and the owl's answer back from the player's profile.
#   kxgame_sixth_level_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
. "$here/page_level.sh"
page_level sixth_level "kx sixth level" KxTests/KxSixthLevel attic

start_copy "$work/game"
wait_log "[attic][1]: level attic started" 300
wait_log "[attic][1]: music: attic_music" 60
logged "[attic][1]: read back: nothing" 1 || fail "the first start read progress back"

# The flame: two looks at the candle a moment apart differ, however long the machine takes between them.
read -r cx cy <<< "$(place candle)"
[ -n "$cx" ] || fail "the level did not say where its candle is"
flickers() {
  x_try import -window root -crop "48x48+$((wx + cx - 24))+$((wy + cy - 24))" +repage "$work/flame.png"
  if [ -f "$work/flame-before.png" ] && ! cmp -s "$work/flame.png" "$work/flame-before.png"; then return 0; fi
  mv "$work/flame.png" "$work/flame-before.png"
  return 1
}
wait_until "the candle's flame to change" flickers

# The stick and the string into the inventory; the string held and the string again is no pair, then the stick.
read -r sx sy <<< "$(place scene)"
click $((sx + 90)) $((sy + 330))
wait_log "[attic][1]: took stick: a stick" 60
click $((sx + 330)) $((sy + 90))
wait_log "[attic][1]: inventory: string stick" 60
click_at "item string"
wait_log "[attic][1]: holding string" 60
click_at "item stick"
wait_log "[attic][1]: combined string and stick into a fishing rod" 60
wait_log "[attic][1]: inventory: rod" 60

# The owl's question, answered.
click $((sx + 470)) $((sy + 200))
wait_log "[attic][1]: the owl asks: Who are you?" 60
wait_log "[attic][1]: stranger at " 60
click_at friend
wait_log "[attic][1]: answered the owl: friend" 60

# The cellar, with its tune: the cup out of reach until the rod is held, then fished out.
click $((sx + 150)) $((sy + 150))
wait_log "[attic][1]: music: cellar_music" 60
wait_log "[attic][1]: close button at " 60
click_at cup
wait_log "[attic][1]: the cup is out of reach" 60
# Closed, the attic's tune comes back; open again, the cellar's.
click_at "close button"
wait_log "[attic][1]: cellar closed" 60
wait_log "[attic][1]: music: attic_music" 60 2
click $((sx + 150)) $((sy + 150))
wait_log "[attic][1]: music: cellar_music" 60 2
wait_log "[attic][1]: close button at " 60 2
click_at "item rod"
wait_log "[attic][1]: holding rod" 60
click_at cup
wait_log "[attic][1]: found cup: a tin cup, fished out with the rod" 60
wait_log "[attic][1]: level complete" 60
first_play_ends
logged "[attic][1]: progress saved: true" 1 || fail "the progress was not saved: $(grep -a 'saved' "$log")"

# Started again: the rod, the cup and the owl's answer come back, and the level ends.
start_again
logged "[attic][1]: read back: rod made, cup found, the owl remembers a friend" 1 ||
  fail "the progress was not read back: $(grep -a 'read back' "$log")"
logged "[attic][1]: inventory: rod" 1 || fail "the rod is not back in the inventory"
no_warnings "second start"
echo "sixth level: an inventory combination, the owl's question, a tune per scene and a flickering flame, read back"
