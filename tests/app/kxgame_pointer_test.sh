#!/usr/bin/env bash
# The pointer over the game's window on a first start, with "Game cursor" on as every new player has it: the game
# draws its own arrow where the X pointer is (whose image the game blanks); and with the arrow's image removed from
# the game, the X pointer itself shows (read through XFixes), with one log line naming the missing image.
#   kxgame_pointer_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$2
. "$here/game_test.sh"
game_test_frame demo

# The pointer rests over the menu's dark sky, left of the profile window (design coordinates).
px=40 py=40
# Pixels of the game's arrow (light, tip at the pointer) in the part of the screen below and right of the pointer.
arrow() {
  x_try import -window root -crop "24x24+$((wx + px))+$((wy + py))" +repage "$work/pointer.png" &&
    convert "$work/pointer.png" -fx "r>0.9&&g>0.85&&b>0.75" -format "%[fx:int(mean*w*h)]" info:
}
# Pixels of the X pointer's image that show.
x_pointer() { python3 "$here/pointer_image.py" | awk '{print $3}'; }
# Waits until $1 counts at least 20 pixels.
wait_shown() {
  local deadline=$((SECONDS + 60)) n
  until n=$($1) && [ "$n" -ge 20 ]; do
    [ $SECONDS -lt $deadline ] || fail "$2 ($1 counts ${n:-nothing})"
    python3 "$here/fake_input.py" move $((wx + px + 1)) $((wy + py)) move $((wx + px)) $((wy + py))
    sleep 0.2
  done
}
missing='cursor image "gui_cursors_pointer" is not declared or cannot be loaded'

run=game_cursor
export XDG_DATA_HOME=$work/data1
mkdir -p "$XDG_DATA_HOME"
start_copy "$work/game"
wait_log "players on screen"
python3 "$here/fake_input.py" move $((wx + px)) $((wy + py))
wait_shown arrow "the game's arrow is not drawn at the pointer"
! grep -q "cursor image" "$log" || fail "a cursor image is missing: $(grep "cursor image" "$log")"
drawn=$(arrow) blank=$(x_pointer)
close_game

run=image_removed
export XDG_DATA_HOME=$work/data2
mkdir -p "$XDG_DATA_HOME"
rm "$work/game/gfx/cursor_pointer.png"
start_copy "$work/game"
wait_log "players on screen"
python3 "$here/fake_input.py" move $((wx + px)) $((wy + py))
wait_shown x_pointer "no X pointer shows in place of the missing arrow"
wait_log "$missing"
[ "$(grep -c "$missing" "$log")" = 1 ] || fail "the missing arrow is not named once: $(grep -c "$missing" "$log") lines"
close_game
echo "pointer: the game's arrow drawn ($drawn pixels, the X pointer showing $blank); without its image the X" \
  "pointer shows ($(x_pointer) pixels) and the log names the image once"
