#!/usr/bin/env bash
# A fourth level of a new maker, written from the two reference pages alone (data/fourth_level: its XML and scripts,
# with the pictures, font and sounds of the minimal game), played through with the pointer: two things found in the
# scene, a click on an area, a thing taken into the inventory and clicked there, which runs its s4: a close-up in a
# framed scene widget, a thing found in it, its close button; the level then ends the game through Stop(). The log
# must say each step, and nothing the maker would have to mend.
#   kxgame_fourth_level_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
. "$here/page_level.sh"
page_level fourth_level "kx fourth level" KxTests/KxFourthLevel cellar
mkdir -p "$work/game/branch"
cp "$here/../../samples/demo/branch/logo1.jpg" "$work/game/branch/" || fail "the logo could not be copied"

start_copy "$work/game"
wait_log "[cellar][1]: level cellar started" 300
# The first window comes the logo's time after the loading window, plus the loading's: 3 s of the logo after its
# full colours (2 s at them, 1 s fading out), then the loading, then Run. The loading window's, the full colours' and
# Run's lines give the game's time of their frames, the clock the logo runs on. The frames between them cost what
# frames cost on this machine at the time: the game's time from the loading window to the logo's full colours (its
# first frame and its 1 s fade-in, measured in the same run) is allowed again on top, and so is the loading, which
# lands whole in the step of the frame after it (its two lines bracket the one call, so their stamps measure it); far
# less than a logo held again or a second of waiting for nothing.
line() { grep -a -m 1 -F -- "$1" "$log"; }
opened=$(game_time "$(line "loading window: 1 logos")") full=$(game_time "$(line "loading window: logo 1 in full colour")")
first=$(game_time "$(line "[cellar][1]: play: true")")
loading=$(stamp "[app][1]: loading...") loaded=$(stamp "[app][1]: loading complete")
[ -n "$opened" ] && [ -n "$full" ] && [ -n "$loading" ] && [ -n "$loaded" ] && [ -n "$first" ] ||
  fail "the log lacks a line of the start or its game time: $(grep -a -E 'loading|logo|play:' "$log")"
frames=$((full - opened))
[ $((first - full)) -le $((3000 + loaded - loading + frames)) ] ||
  fail "the first window came $((first - full)) ms of the game's time after the logo's full colours: more than its 3 s, the loading's $((loaded - loading)) ms and the $frames ms the logo took to reach its full colours"
wait_log "[cellar][1]: scene cellar shown" 60
read -r sx sy <<< "$(place scene)"
read -r ix iy <<< "$(place inventory)"
[ -n "$sx" ] && [ -n "$ix" ] || fail "the level did not say where its scene and inventory are"

# The scene's things at their offsets (their centres) from the scene's corner, each waited for before the next.
click $((sx + 100)) $((sy + 320))
wait_log "[cellar][1]: found coin" 60
click $((sx + 300)) $((sy + 80))
wait_log "[cellar][1]: found cup" 60
click $((sx + 440)) $((sy + 200))
wait_log "[cellar][1]: chest is locked" 60
click $((sx + 560)) $((sy + 300))
wait_log "[cellar][1]: took feather" 60
# The first cell of the strip: its object's s4 runs through GetSelectedObject and RunIventoryClickScript.
click $((ix + 32)) $((iy + 32))
wait_log "[cellar][1]: used feather" 60
wait_log "[cellar][1]: closeup closeup shown" 60
wait_log "[cellar][1]: close button at " 60
read -r rx ry <<< "$(place ring)"
read -r bx by <<< "$(place "close button")"
click "$rx" "$ry"
wait_log "[cellar][1]: found ring" 60
click "$bx" "$by"
wait_log "[cellar][1]: closeup closed: false" 60
wait_log "[cellar][1]: level complete" 60
wait_game_end "the level's Stop() did not end the game"
[ "$status" = 0 ] || fail "the game ended with $status"
logged "[cellar][1]: closed" 1 || fail "the level's quest.OnClose did not run"
! grep -q "nothing at" "$log" || fail "a click found nothing: $(grep "nothing at" "$log")"
no_warnings log
echo "fourth level: played through, its inventory item's s4 and framed close-up included"
