#!/usr/bin/env bash
# Records the minimal game's play-through that the test kxgame_minimal plays back: Play on the title menu, the coin,
# the cup and the feather found, and the way back to the title. The input goes to the game through the X test
# extension while "kxgame record" writes it down; each step waits for what the game's log says and leaves a few
# seconds more, so that a playback on a slower machine finds every window in place.
#   tools/record-minimal-playthrough.sh <path to kxgame>   (under a display: xvfb-run -a -s "-screen 0 1280x1024x24")
set -euo pipefail
here=$(cd "$(dirname "$0")/../tests/app" && pwd)
. "$here/game_test.sh" "$1" "$here"
game_test_frame minimal

# Clicks are at design coordinates of the window (the game runs at its 1024 x 768 design size).
start_copy "$work/game" record minimal.replay
wait_log "title shown"
sleep 4
at 512 362
wait_log "scene room shown"
sleep 4
# The scene's corner is at (192, 165) of the window.
at 312 465
wait_log "found coin"
sleep 1
at 512 315
wait_log "found cup"
sleep 1
at 712 445
wait_log "back at the title"
sleep 3
close_game
cp "$work/game/minimal.replay" "$here/data/minimal.replay"
echo "recorded $(($(stat -c %s "$here/data/minimal.replay") / 16 - 1)) events into $here/data/minimal.replay"
