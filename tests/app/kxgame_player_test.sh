#!/usr/bin/env bash
# The sample as a new player meets it, in one sitting: on the first start the Players window takes the name typed at
# once, with no click on its field; the Options window's Music slider, pressed on its track, follows the drag that
# comes after the press; in the garden, the hint's ring goes with the thing it showed, once that is found (the ring
# pulses for a minute in this copy, so that the find lands inside it however slow the machine), and only the left
# button finds and misses: a right press on a thing takes nothing, a middle press on the sky is no miss, and neither
# counts toward the lock that three quick misses still bring. A tip wider than its window, the puzzle's Menu tip, is
# kept inside the window's frame and clear of the instruction line.
#   kxgame_player_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
sed -i 's/\<3000\>/60000/' "$work/game/scripts/game_engine/garden/hint.lua"
start_copy "$work/game"

run=typing
wait_log "players on screen"
python3 "$here/fake_input.py" type Anna key Return
wait_log "player Anna created" 60
wait_log "main menu on screen"

# The Music slider's track runs from 440 to 640 at 232 (design coordinates), its thumb at 70 on the right half: a
# press at 470 jumps it left, and the drag on to 600 then takes it right, where the release leaves it.
run=slider
at 512 265
wait_log "options on screen"
python3 "$here/fake_input.py" down $((wx + 470)) $((wy + 232))
wait_log "options music [0-9]+, "
music() { grep -oE "options music [0-9]+" "$log" | tail -1 | awk '{print $3}'; }
jumped=$(music)
[ "$jumped" -lt 40 ] || fail "a press on the track left of the thumb set the music to $jumped"
python3 "$here/fake_input.py" move $((wx + 520)) $((wy + 232)) move $((wx + 600)) $((wy + 232)) up $((wx + 600)) $((wy + 232))
# Each move of the drag is saved as the thumb follows it, a line each: the test waits for the thumb past the press by
# half its range, not for the next line, which a loaded machine may write for the first move (to 520) alone.
dragged_from_press() {
  seen=$(music)
  [ "$seen" -ge $((jumped + 50)) ]
}
wait_until "the drag from the track followed ($jumped at the press)" dragged_from_press
dragged=$seen
python3 "$here/fake_input.py" key Escape
wait_log "escape: options"

run=hint_ring
at 512 177
wait_log "scene garden on screen"
find_hint_button
shot "$work/before.png" $checkpoint_garden
at "$hint_x" "$hint_y"
wait_log "hint shows"
id=$(grep -oE "hint shows [a-z_]+" "$log" | tail -1 | awk '{print $3}')
# shellcheck disable=SC2046 # the spot's two coordinates
in_scene $(spot "$id")
wait_log "found $id"
python3 "$here/fake_input.py" move $((wx + 40)) $((wy + 540))
read -r fx fy <<< "$(grep -oE "find effect at [0-9]+,[0-9]+" "$log" | tail -1 | awk '{print $4}' | tr , ' ')"
# The ring's square around the thing, in the scene's picture, with the thing's own place (what the find took away)
# blacked out: pixels of it that differ from the garden before the hint.
ring_pixels() {
  local x=$((fx - 64 - 48)) y=$((fy - 55 - 48)) file
  for file in before after; do
    convert "$work/$file.png" -crop "96x96+$x+$y" +repage -fill black -draw "rectangle 20,20 75,75" "$work/$file-ring.png"
  done
  differing_pixels "$work/before-ring.png" "$work/after-ring.png" 3
}
# The scene as it settles once the find's effect is over: two pictures alike, a moment apart.
settled() {
  shot "$work/after.png" $checkpoint_garden
  [ -f "$work/last.png" ] && [ "$(compare -metric AE "$work/last.png" "$work/after.png" null: 2>&1 || true)" = 0 ] &&
    return 0
  cp "$work/after.png" "$work/last.png"
  sleep 0.5
  return 1
}
wait_until "the garden to settle after the find" settled
n=$(ring_pixels)
[ "$n" -le 20 ] || fail "the hint's ring stays after the $id was found: $n pixels around it differ from the garden"

# Quick presses 0.15 s apart on the sky, 60 pixels apart (design points of the scene): the left ones are misses, the
# middle and right ones nothing. Then the right button on a thing to find, and the left on it.
run=buttons
sky() { echo $((wx + 64 + $1)) $((wy + 55 + 100)); }
# shellcheck disable=SC2046 # the points' two coordinates
python3 "$here/fake_input.py" click $(sky 200) wait 0.15 button 2 click $(sky 260) wait 0.15 button 1 \
  click $(sky 320) wait 0.15 button 3 click $(sky 380)
other=cup
[ "$id" != cup ] || other=apple
read -r x y <<< "$(spot $other)"
python3 "$here/fake_input.py" button 3 click $((wx + 64 + x)) $((wy + 55 + y)) wait 0.6 button 1 \
  click $((wx + 64 + x)) $((wy + 55 + y))
wait_log "found $other|the cursor is locked"
! grep -q "the cursor is locked" "$log" || fail "a middle or right press counted as a miss: the cursor locked"
misses=$(grep -c "nothing at" "$log" || true)
[ "$misses" = 2 ] || fail "$misses misses for two left presses on the sky: $(grep "nothing at" "$log" | tr '\n' ' ')"
grep -qE "found $other \(2 of" "$log" || fail "the $other was not found by the left press: $(grep "found" "$log" | tr '\n' ' ')"
# Three quick left misses lock the cursor.
sleep 0.6
# shellcheck disable=SC2046 # the points' two coordinates
python3 "$here/fake_input.py" click $(sky 200) wait 0.15 click $(sky 260) wait 0.15 click $(sky 320)
wait_log "the cursor is locked" 60
close_game
! grep -q "Lua Error\|script error" "$log" || fail "a script reported an error"

# Bob has found everything: the showcase first, then the puzzle. The puzzle's Menu tip, wider than the puzzle's
# window, is broken into lines inside the window's frame (the window spans 336 to 688 across the design area), and
# leaves the instruction line above the button in sight.
new_copy tip
write_saves "$(saves_of)" '<Profiles current_profile_name="Bob" >
<profile name="Bob" guid="b0b" game_guid="" ><var name="garden_state" value="1" /><var name="garden_found" value="1023" /><var name="garden_key" value="2" /><var name="garden_elapsed" value="60" /></profile>
</Profiles>'
start_copy "$game"
wait_log "main menu on screen"

# The showcase's Options window: its list of players shows whole numbers, nothing of them at the right end of the
# lines' room beside the scroll bar (416 across), and its tab captions stand clear of the tabs' left borders (the
# tab "Game" spans 456 to 550, 212 to 240).
run=showcase
at 512 396
wait_log "showcase on screen" 120
at 131 235
wait_log "showcase options on screen" 120
python3 "$here/fake_input.py" move $((wx + 40)) $((wy + 540))
shot "$work/showcase.png" 1024 576 0 0
# Pixels of the part of the screen "w h x y" that pass the test $2: light text, or the chosen tab's yellow caption.
pixels() {
  convert "$work/showcase.png" -crop "$1" +repage -fx "$2" -format "%[fx:int(mean*w*h)]" info:
}
light="r>0.6&&g>0.6&&b>0.5" yellow="r>0.85&&g>0.75&&b<0.7"
clipped=$(pixels 14x68+402+236 "$light")
[ "$clipped" -le 2 ] || fail "the list's numbers run into its right edge ($clipped pixels of text there)"
on_border=$(pixels 8x28+456+212 "$yellow")
caption=$(pixels 94x28+456+212 "$yellow")
[ "$caption" -ge 20 ] && [ "$on_border" -le 2 ] ||
  fail "the tab caption is not clear of its tab's border ($on_border of its $caption pixels at the left edge)"
at 467 380
wait_log "showcase options done" 60
wait_log "showcase on screen" 120 2
at 131 323
wait_log "showcase closed" 60
wait_log "main menu on screen" 120 2

run=tip
at 512 177
wait_log "puzzle on screen"
python3 "$here/fake_input.py" move $((wx + 40)) $((wy + 540))
# The band of the screen across the window's top, from the instruction line down to the top tiles.
band="1024 160 0 90"
shot "$work/bare.png" $band
tip_shown() {
  shot "$work/tip.png" $band
  seen=$(differing_pixels "$work/bare.png" "$work/tip.png" 10)
  [ "${seen:-0}" -ge 200 ]
}
python3 "$here/fake_input.py" move $((wx + 512)) $((wy + 156))
wait_until "the Menu button's tip" tip_shown
# Left and right of the window the band is as it was.
for file in bare tip; do convert "$work/$file.png" -fill black -draw "rectangle 336,0 688,160" "$work/outside-$file.png"; done
outside=$(differing_pixels "$work/outside-bare.png" "$work/outside-tip.png" 10)
[ "${outside:-0}" -le 10 ] || fail "the Menu tip runs past the puzzle window's frame: $outside pixels outside it changed"
# The instruction line, its 24 pixels at 104 to 128, as it was without the tip.
for file in bare tip; do convert "$work/$file.png" -crop 300x24+362+14 +repage "$work/line-$file.png"; done
covered=$(differing_pixels "$work/line-bare.png" "$work/line-tip.png" 10)
[ "${covered:-0}" -le 10 ] || fail "the Menu tip covers the instruction line ($covered of its pixels changed)"
close_game

echo "player: the name typed at once; the slider dragged from its track to $dragged (the press gave $jumped); the" \
  "ring gone with the $id ($n pixels); only the left button finds and misses, and three quick misses lock the cursor;" \
  "the puzzle's Menu tip inside its window"
