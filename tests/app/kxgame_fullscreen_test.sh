#!/usr/bin/env bash
# Full screen chosen in the game's Options window, with a window manager (openbox) framing the game's window:
# the window covers the whole screen, as it does when the game starts in full screen (the next start, from the
# saved options). A switch to another program and back leaves the pointer where the player left it: on the checkbox,
# or where it rested after a move, also near the screen's edge. The display is the test command's (1280 x 1024).
#   kxgame_fullscreen_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME"
start_window_manager
busy+=("$wm_pid")
read -r screen_w screen_h <<< "$(x_try xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')"

# Whether the window covers the screen.
covering() {
  seen="the window at '$(window_geometry)'"
  [ "$seen" = "the window at '0 0 $screen_w $screen_h'" ]
}
wait_covering() { wait_until "the window over the whole ${screen_w}x$screen_h screen ($1)" covering; }
windowed() { ! covering; }
# The check run while the game is away (switch_focus.py): the game is out of sight, and the pointer, when given as
# "$1" ("x y"), is still there on the desktop.
away_check() {
  cat > "$work/away.sh" << EOF
. "$here/test_lib.sh"
out_of_sight() { ! x_try xwininfo -id $window_id | grep -q 'Map State: IsViewable'; }
wait_until "the game out of sight" out_of_sight
at=\$(python3 "$here/pointer_image.py" | awk '{print \$4, \$5}')
[ -z "$1" ] || [ "\$at" = "$1" ] || { echo "the game moved the pointer from $1 to \$at as it gave way" >&2; exit 1; }
EOF
  echo "bash $work/away.sh"
}
# A switch to another program and back in full screen, the pointer left at "$1" ("x y") on the desktop: the game
# gives way without moving it, and back in full screen it is still there to the pixel ($2 says which switch).
round_trip() {
  python3 "$here/switch_focus.py" "$window_id" 0.5 "$(away_check "$1")" ||
    fail "$2: the full-screen game did not give way to another window, or moved the pointer from $1"
  wait_log "full screen again"
  wait_covering "back from another window, $2"
  [ "$(x_pointer_at)" = "$1" ] || fail "$2: back in full screen, the pointer is at $(x_pointer_at), not $1"
}

run=options
start_copy "$work/game"
wait_log "players on screen"
full_screen_from_options
wait_covering "full screen from Options"
# The game put the pointer on the checkbox just clicked. The player switches to another program and back without
# touching the mouse: the pointer stays where it was on the desktop, so back in full screen it is on the same point
# of the picture, and the next click, with no move, unticks the box.
read -r cx cy <<< "$(full_screen_point 369 288)"
wait_until "the X pointer on the checkbox in full screen (at $cx $cy)" pointer_on "$cx" "$cy"
round_trip "$(x_pointer_at)" "the pointer on the checkbox, Options on show"
x_try xdotool click 1
wait_log "options music [0-9]+, sound [0-9]+, window, .*, saved" 60
# Ticked again for the next start.
wait_until "the window to leave full screen" windowed
wait_window
at 369 288
wait_log "options music [0-9]+, sound [0-9]+, full screen, .*, saved" 60 2
close_game

run=start
start_copy "$work/game"
wait_log "main menu, Anna"
wait_covering "starting in full screen"
# The player switches to another program: the game gives way (minimised, the other window in sight) and covers the
# screen again when the player comes back.
python3 "$here/switch_focus.py" "$window_id" 0.5 "$(away_check "")" ||
  fail "the full-screen game did not give way to another window"
wait_log "full screen gives way to another window"
wait_log "full screen again"
wait_covering "back from another window"
x_try xwininfo -id "$window_id" | grep -q "Map State: IsViewable" || fail "the game is not in sight after the switch back"
close_game

# Full screen from Options on a first start again; the player then moves the pointer to the picture's lower right
# corner and rests. The windowed window's own place of that point lies beyond the screen's edge: the game gives way
# and comes back without the pointer going there, or anywhere.
run=rested
export XDG_DATA_HOME=$work/data-rested
mkdir -p "$XDG_DATA_HOME"
start_copy "$work/game"
wait_log "players on screen"
full_screen_from_options
wait_covering "full screen from Options, for the rest"
read -r rx ry <<< "$(full_screen_point 1000 570)"
python3 "$here/fake_input.py" move "$rx" "$ry"
wait_until "the X pointer resting at $rx $ry" pointer_on "$rx" "$ry"
round_trip "$(x_pointer_at)" "the pointer rested in the picture's corner"
close_game

# The player clicks the Full screen box and moves the pointer away at once, while the window manager is still making
# the window cover the screen: the pointer stays where the player took it, also through a round trip.
run=moved_at_once
export XDG_DATA_HOME=$work/data-moved
mkdir -p "$XDG_DATA_HOME"
start_copy "$work/game"
wait_log "players on screen"
python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 167)) type Anna wait 0.5 click $((wx + 512)) $((wy + 231))
wait_log "main menu on screen"
at 512 265
wait_log "options on screen"
python3 "$here/fake_input.py" click $((wx + 369)) $((wy + 288)) wait 0.05 move 700 400
wait_log "options music [0-9]+, sound [0-9]+, full screen, .*, saved"
wait_covering "full screen from Options, the pointer moved at once"
# The game has settled the switch once it gives way (the switch's events come first): the pointer is still there.
round_trip "700 400" "the pointer moved at once"
close_game
echo "full screen: from Options and at the start the window covers the ${screen_w}x$screen_h screen; it gives way" \
  "to another window and comes back, the pointer where the player left it"
