#!/usr/bin/env bash
# A fifth level of a new maker, written from the two reference pages alone (data/fifth_level: its XML and scripts,
# with the pictures, font and sounds of the minimal game), played with the pointer: a thing found in the scene, a
# puzzle window over the level (a wrong try, then its wheels turned to the code) that shows a hidden thing, a framed
# close-up with things of its own and its close button, a sound group of the level's own turned down, and a hint
# that comes back after 5 s of the game's time, whose place is clicked to find the last thing. The level saves its
# progress in the player's profile and ends the game through Stop(); started again, it reads the progress back and
# ends at once. The log must say each step, and nothing the maker would have to mend.
#   kxgame_fifth_level_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
. "$here/page_level.sh"
page_level fifth_level "kx fifth level" KxTests/KxFifthLevel workshop

start_copy "$work/game"
wait_log "[workshop][1]: level workshop started" 300
wait_log "[workshop][1]: scene workshop shown" 60
logged "[workshop][1]: first start: a profile made" 1 || fail "the first start found a profile"
logged "[workshop][1]: read back: 0 of 5 found (), lock box shut" 1 || fail "the first start read progress back"
# The options' volume of "sound" (default_options), a group nothing set at 100, and the level's own group as set.
logged "[workshop][1]: sound volume 80, a group nothing set 100" 1 || fail "the groups' volumes: $(grep -a volume "$log")"
logged "[workshop][1]: ambience volume 40" 1 || fail "the level's group was not set"
read -r sx sy <<< "$(place scene)"
[ -n "$sx" ] || fail "the level did not say where its scene is"

click $((sx + 90)) $((sy + 330))
wait_log "[workshop][1]: found coin: a gold coin (1 of 5)" 60

# The lock box's puzzle: a wrong try, then each wheel turned to the code (3 1 2), each turn waited for.
click $((sx + 470)) $((sy + 200))
wait_log "[workshop][1]: lock box opened" 60
wait_log "[workshop][1]: open at " 60
click_at open
wait_log "[workshop][1]: lock: 0 0 0 does not open it" 60
for turn in "wheel1 1" "wheel1 2" "wheel1 3" "wheel2 1" "wheel3 1" "wheel3 2"; do
  click_at "${turn% *}"
  wait_log "[workshop][1]: ${turn% *} shows ${turn#* }" 60
done
click_at open
wait_log "[workshop][1]: lock: 3 1 2 opens it" 60
wait_log "[workshop][1]: ambience volume 15" 60
click_at key
wait_log "[workshop][1]: found key: a brass key (2 of 5)" 60

# The shelf's close-up: its own two things, then its close button.
click $((sx + 150)) $((sy + 150))
wait_log "[workshop][1]: shelf shelf shown" 60
wait_log "[workshop][1]: close button at " 60
click_at ring
wait_log "[workshop][1]: found ring: a ring (3 of 5)" 60
click_at quill
wait_log "[workshop][1]: found quill: a quill (4 of 5)" 60
click_at "close button"
wait_log "[workshop][1]: shelf closed: false" 60

# The hint comes back 5 s of the game's time after the level's start, its caption counting the seconds down. From
# its first caption, "Hint in <n> s" (more than n - 1 s left), to ready, more than n - 1 s of the game's time passes:
# both lines give the game's time they were made at. A hint ready at once would be 0.
wait_log "[workshop][1]: hint ready: Hint" 60
first=$(grep -a -m 1 -F "[workshop][1]: hint button: Hint in " "$log") ||
  fail "the hint's caption did not count down: $(grep -a 'hint' "$log")"
seconds=$(sed -n 's/.*Hint in \([0-9]*\) s (game time [0-9]* ms)$/\1/p' <<< "$first")
counting=$(game_time "$first") ready=$(game_time "$(grep -a -m 1 -F "[workshop][1]: hint ready: " "$log")")
[ -n "$counting" ] && [ -n "$ready" ] || fail "the hint's lines lack the game's time: $(grep -a 'hint' "$log")"
[ "${seconds:-0}" -ge 1 ] && [ $((ready - counting)) -gt $(((seconds - 1) * 1000)) ] ||
  fail "the hint was ready $((ready - counting)) ms of the game's time after its caption said $seconds s"
click_at "hint button"
wait_log "[workshop][1]: hint: cup at " 60
click_at "hint: cup"
wait_log "[workshop][1]: found cup: a tin cup (5 of 5)" 60
wait_log "[workshop][1]: level complete" 60
first_play_ends
logged "[workshop][1]: progress saved: true" 1 || fail "the progress was not saved: $(grep -a 'saved' "$log")"
logged "[workshop][1]: level closed" 1 && logged "[workshop][1]: main state closed" 1 ||
  fail "a quest.OnClose did not run"

# Started again: the profile is current again, and the level reads the progress back and ends.
start_again
logged "[workshop][1]: the player's profile is current again" 1 || fail "the profile was not current again"
logged "[workshop][1]: read back: 5 of 5 found (cup coin key ring quill), lock box open" 1 ||
  fail "the progress was not read back: $(grep -a 'read back' "$log")"
no_warnings "second start"
echo "fifth level: played through, its puzzle window, close-up, sound group and timed hint included, and read back"
