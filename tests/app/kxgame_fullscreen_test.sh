#!/usr/bin/env bash
# Full screen chosen in the game's Options window, with a window manager (openbox) framing the game's window:
# the window covers the whole screen, as it does when the game starts in full screen (the next start, from the
# saved options). The display is the test command's (1280 x 1024).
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

run=options
start_copy "$work/game"
wait_log "players on screen"
full_screen_from_options
wait_covering "full screen from Options"
close_game

run=start
start_copy "$work/game"
wait_log "main menu, Anna"
wait_covering "starting in full screen"
# The player switches to another program: the game gives way (minimised, the other window in sight) and covers the
# screen again when the player comes back.
cat > "$work/away.sh" << EOF
. "$here/test_lib.sh"
out_of_sight() { ! x_try xwininfo -id $window_id | grep -q 'Map State: IsViewable'; }
wait_until "the game out of sight" out_of_sight
EOF
python3 "$here/switch_focus.py" "$window_id" 0.5 "bash $work/away.sh" ||
  fail "the full-screen game did not give way to another window"
wait_log "full screen gives way to another window"
wait_log "full screen again"
wait_covering "back from another window"
x_try xwininfo -id "$window_id" | grep -q "Map State: IsViewable" || fail "the game is not in sight after the switch back"
close_game
echo "full screen: from Options and at the start the window covers the ${screen_w}x$screen_h screen; it gives way" \
  "to another window and comes back"
