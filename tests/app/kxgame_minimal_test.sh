#!/usr/bin/env bash
# The minimal game the README starts from, played through as the README says to start it: a copy of the folder the
# build put beside kxgame ("minimal/", with its own program), at debug level 2, plays back the input recorded by
# tools/record-minimal-playthrough.sh ("data/minimal.replay"): Play on the title menu, the three things found, and
# the way back to the title. The log must say each step, and nothing the game maker would have to mend.
#   kxgame_minimal_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame minimal

cp "$here/data/minimal.replay" "$work/game/"
start_copy "$work/game" playback minimal.replay
# Lines below warnings reach the log within half a second: wait for it rather than read it at once.
wait_log 'replay state 2, file "minimal.replay"' 60
for step in "[minimal][1]: title shown" "[minimal][1]: play" "[minimal][1]: level room started" \
            "[minimal][1]: scene room shown" "[minimal][1]: found coin (1 of 3)" "[minimal][1]: found cup (2 of 3)" \
            "[minimal][1]: found feather (3 of 3)" "[minimal][1]: all found" "[minimal][1]: back at the title"; do
  wait_log "$step" 300
done
# The title menu's Quit (centred under Play in the 1024 x 768 design area) ends the game through the application's
# Stop, as a close of the window does: the level's quest.OnClose runs, and the game ends with 0.
wait_log "playback ended" 60
python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 406))
wait_game_end "Quit did not end the game"
[ "$status" = 0 ] || fail "Quit ended the game with $status"
logged "[minimal][1]: closed" 1 || fail "Quit did not run the level's quest.OnClose"
# Nothing for the game maker to mend: no warning or error but the machine's (no sound device).
! grep -a '\]\[[23]\]: ' "$log" | grep -v '\]\[sound\]\[' | grep -q . ||
  fail "warnings or errors: $(grep -a '\]\[[23]\]: ' "$log")"
echo "minimal game: played through to the title again, and Quit ran the level's quest.OnClose"
