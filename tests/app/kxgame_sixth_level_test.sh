#!/usr/bin/env bash
# A sixth level of a new maker, written from the three reference pages alone (data/sixth_level: its XML and scripts,
# with the pictures, font and sounds of the minimal game), played with the pointer: a stick and a string taken into
# the inventory and put together there into a rod (a wrong pair tried first), a question of an owl answered with
# one of two buttons, a tune for the attic and another for the cellar seen close through its hatch, where the rod
# fishes out a cup, and a candle's flame that flickers (a clip of clips.xml). Which tune is heard the level reads as
# the script reference says, from the track groups' volumes, and logs. Started again, the level reads the rod, the cup
# and the owl's answer back from the player's profile.
#   kxgame_sixth_level_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
. "$here/page_level.sh"
page_level sixth_level "kx sixth level" KxTests/KxSixthLevel attic

start_copy "$work/game"
wait_log "[attic][1]: level attic started" 300
wait_log "[attic][1]: music chosen: attic_music" 60
wait_log "[attic][1]: music heard: attic_music" 60
logged "[attic][1]: read back: nothing" 1 || fail "the first start read progress back"

# The flame, a clip: one look at the candle and the wall beside it, then another, until the flame's part has changed
# while the wall's held: the clip moves, not the scene drawn anew as the window settles.
read -r cx cy <<< "$(place candle)"
[ -n "$cx" ] || fail "the level did not say where its candle is"
flame_moves() {
  x_try import -window root -crop "112x48+$((wx + cx - 88))+$((wy + cy - 24))" +repage -depth 8 "rgb:$work/look.rgb" ||
    return 1
  [ -f "$work/look-before.rgb" ] && seen=$(python3 -c '
import sys
now, before = (open(path, "rb").read() for path in sys.argv[1:])
def part(look, left, right):
    return b"".join(look[(row * 112 + left) * 3:(row * 112 + right) * 3] for row in range(48))
flame, wall = part(now, 64, 112) != part(before, 64, 112), part(now, 0, 48) != part(before, 0, 48)
print("the wall changed" if wall else "the flame moved" if flame else "the flame held")
' "$work/look.rgb" "$work/look-before.rgb")
  mv "$work/look.rgb" "$work/look-before.rgb"
  [ "$seen" = "the flame moved" ]
}
wait_until "the candle's flame to move alone" flame_moves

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
wait_log "[attic][1]: music chosen: cellar_music" 60
wait_log "[attic][1]: music heard: cellar_music" 60
wait_log "[attic][1]: close button at " 60
click_at cup
wait_log "[attic][1]: the cup is out of reach" 60
# Closed, the attic's tune comes back; open again, the cellar's.
click_at "close button"
wait_log "[attic][1]: cellar closed" 60
wait_log "[attic][1]: music chosen: attic_music" 60 2
wait_log "[attic][1]: music heard: attic_music" 60 2
click $((sx + 150)) $((sy + 150))
wait_log "[attic][1]: music chosen: cellar_music" 60 2
wait_log "[attic][1]: music heard: cellar_music" 60 2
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
echo "sixth level: an inventory combination, the owl's question, a tune heard per scene and a clip's flame, read back"
