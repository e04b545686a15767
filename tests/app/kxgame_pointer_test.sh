#!/usr/bin/env bash
# The pointer over the game's window, with "Game cursor" on as every new player has it: the game draws its own arrow
# where the X pointer is (whose image the game blanks), and keeps it there when the pointer is warped (as desktop
# tools and qe.ChangeCursorPos do, with no motion of the device) and when the window goes full screen and back
# (the window moves under the pointer, which the game puts back on the checkbox just clicked): within two of the
# frames the game reports. In the garden the game draws a hand over the shed door and the chest, and their names go
# when the pointer leaves the scene in one quick motion, or the window while the game is behind another program; the
# hand goes when a click changes what lies under the pointer, with no move. A click on the desktop takes the focus
# away: the window brought back hears where the pointer went meanwhile (a lit button goes dark when it left), and one
# click on it brings it back and does what it does. With the arrow's image removed from the
# game, the X pointer itself shows (read through XFixes), with one log line naming the image.
#   kxgame_pointer_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
cp -r "$work/game" "$work/pristine"

# The pointer rests over the menu's dark sky, left of the profile window (design coordinates).
px=40 py=40
# Pixels of the game's arrow (light, tip at the pointer) in the part of the screen below and right of the pointer.
arrow() {
  x_try import -window root -crop "24x24+$((wx + px))+$((wy + py))" +repage "$work/pointer.png" &&
    convert "$work/pointer.png" -fx "r>0.9&&g>0.85&&b>0.75" -format "%[fx:int(mean*w*h)]" info:
}
# Pixels of the X pointer's image that show, and where the X pointer is.
x_pointer() { python3 "$here/pointer_image.py" | awk '{print $3}'; }
# Whether $1 counts at least 20 pixels; moves the pointer a little when not, so that the game hears of it.
shown() {
  local n
  n=$($1) && [ "$n" -ge 20 ] && return 0
  python3 "$here/fake_input.py" move $((wx + px + 1)) $((wy + py)) move $((wx + px)) $((wy + py))
  return 1
}
missing='cursor image "gui_cursors_pointer" is not declared or cannot be loaded'

run=game_cursor
export XDG_DATA_HOME=$work/data1
mkdir -p "$XDG_DATA_HOME"
start_copy "$work/game"
wait_log "players on screen"
python3 "$here/fake_input.py" move $((wx + px)) $((wy + py))
wait_until "the game's arrow drawn at the pointer" shown arrow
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
wait_until "the X pointer to show in place of the missing arrow" shown x_pointer
wait_log "$missing"
[ "$(grep -c "$missing" "$log")" = 1 ] || fail "the missing arrow is not named once: $(grep -c "$missing" "$log") lines"
removed=$(x_pointer)
close_game

# --- The drawn pointer follows warps and full-screen switches, on a desktop with a window manager (openbox). Every
# cursor of the game is a magenta square centred on its hot spot, found anywhere on the screen; the game logs each
# frame (a warning: the log has it at once).
run=follows
start_window_manager
busy+=("$wm_pid")
export XDG_DATA_HOME=$work/data3
mkdir -p "$XDG_DATA_HOME"
rm -rf "$work/game" && cp -r "$work/pristine" "$work/game"
magenta="#ff00ff" cyan="#00ffff"
for kind in pointer hand text hourglass; do
  colour=$magenta
  [ "$kind" = hand ] && colour=$cyan
  convert -size 48x48 xc:none -fill "$colour" -draw "rectangle 20,20 28,28" "PNG32:$work/game/gfx/cursor_$kind.png"
done
cat >> "$work/game/scripts/main.lua" << 'LUA'
-- The pointer test counts the frames.
local manageThreads, pointerTestFrame = ManageThreads, 0
function ManageThreads()
  pointerTestFrame = pointerTestFrame + 1
  kx.diag.LogA("test", kx.diag.LogWarning, "pointer test frame " .. pointerTestFrame)
  return manageThreads()
end
LUA
read -r screen_w screen_h <<< "$(x_try xwininfo -root | awk '/^  Width/{w=$2} /^  Height/{h=$2} END{print w, h}')"
# The last frame the game reported.
frame() { grep -oE "pointer test frame [0-9]+" "$log" | tail -1 | awk '{print $4}'; }
# The centre of the drawn square of colour $1 (either cursor's by default) on the screen, "x y" ("none" when none is
# drawn).
square_at() {
  local colour
  x_try import -window root "$work/screen.png"
  for colour in ${1:-$magenta $cyan}; do
    convert "$work/screen.png" -fuzz 15% -fill black +opaque "$colour" -fill white -opaque "$colour" \
      -format "%@ %[fx:int(mean*w*h)]" info: | awk '{ if ($2 < 20) exit 1
        split($1, g, /[x+]/); printf "%d %d\n", g[3] + g[1] / 2, g[4] + g[2] / 2 }' && return
  done
  echo none
}
# Whether the drawn square (of colour $1, when given) is centred on the X pointer.
at_pointer() {
  local square pointer
  square=$(square_at "${1:-}") pointer=$(x_pointer_at)
  seen="the square at $square, the X pointer at $pointer"
  [ "$square" != none ] && near "$square" "$pointer"
}
# After a change of $1: once the game has reported two more frames, the square must be at the X pointer.
two_frames_later() {
  local start
  start=$(frame)
  wait_log "pointer test frame $((start + 3))" 60
  at_pointer || fail "$1: the drawn pointer is at $(square_at), the X pointer at $(x_pointer_at) two frames on"
}
covering() { [ "$(window_geometry)" = "0 0 $screen_w $screen_h" ]; }
windowed() { ! covering; }
framed() { x_try xprop -id "$window_id" _NET_FRAME_EXTENTS | grep -q "= "; }
# The window of a fixed size: its frame offers no maximise (which the game would undo at once).
no_maximise() {
  local actions
  actions=$(x_try xprop -id "$window_id" _NET_WM_ALLOWED_ACTIONS)
  ! grep -q MAXIMIZE <<< "$actions" || fail "$1: the window manager offers to maximise the window: $actions"
}

start_copy "$work/game"
# The window manager moves the window into its frame: its corner is read once it has.
wait_until "the window manager to frame the window" framed
wait_window
wait_log "players on screen"
no_maximise "a new window"
python3 "$here/fake_input.py" move $((wx + px)) $((wy + py))
wait_until "the drawn pointer at the X pointer after a move" at_pointer
# A warp: the X server moves the pointer, the device does not.
x_try xdotool mousemove $((wx + 700)) $((wy + 420))
two_frames_later "a warp"
x_try xdotool mousemove $((wx + 300)) $((wy + 500))
two_frames_later "a second warp"

# Full screen from the Options window: the window grows under the pointer, which the game keeps on the checkbox, where
# the full-screen picture (the design size scaled to fit, centred) shows it.
read -r cx cy <<< "$(full_screen_point 369 288)"
full_screen_from_options
wait_until "the window to cover the screen" covering
wait_until "the X pointer on the checkbox in full screen (at $cx $cy)" pointer_on "$cx" "$cy"
two_frames_later "the switch to full screen"
# ... and back, the pointer still on the checkbox, in the window.
python3 "$here/fake_input.py" click "$cx" "$cy"
wait_log "options music [0-9]+, sound [0-9]+, window, .*, saved"
wait_until "the window to leave full screen" windowed
wait_window
wait_until "the X pointer on the checkbox in the window (at $((wx + 369)) $((wy + 288)))" \
  pointer_on $((wx + 369)) $((wy + 288))
two_frames_later "the switch back to a window"
no_maximise "back from full screen"

# In the garden: the hand over the shed door and the chest, whose names show beside it; the name goes, and the arrow
# comes back, when the pointer leaves the scene in one motion, over the side panel or off the window.
run=hover
python3 "$here/fake_input.py" key Escape
wait_log "escape: options"
at 512 177
wait_log "scene garden on screen"
# Moves the pointer in one motion to the screen point ($1, $2) and waits for the next line naming the hover $3.
hover_after_move() {
  local before
  before=$(grep -c "hover: $3\$" "$log" || true)
  python3 "$here/fake_input.py" move "$1" "$2"
  wait_log "hover: $3\$" 60 $((before + 1))
}
for row in "654 175 the shed door" "484 355 a locked chest"; do
  read -r x y name <<< "$row"
  hover_after_move $((wx + x)) $((wy + y)) "$name"
  wait_until "the hand over $name" at_pointer "$cyan"
done
hover_after_move $((wx + 820)) $((wy + 300)) "no name"
wait_until "the arrow over the side panel" at_pointer "$magenta"
row=""
hover_after_move $((wx + 484)) $((wy + 355)) "a locked chest"
[ "$wx" -gt 20 ] || fail "the window is at the screen's edge ($wx): there is no room left of it to leave it"
hover_after_move 10 $((wy + 300)) "no name"

# The pointer on the door when the player switches to another program and moved off the window meanwhile: back in
# front, the door's name is gone.
run=behind
hover_after_move $((wx + 654)) $((wy + 175)) "the shed door"
wait_until "the hand over the shed door" at_pointer "$cyan"
before=$(grep -c "hover: no name\$" "$log" || true)
python3 "$here/switch_focus.py" "$window_id" 0.2 "python3 $here/fake_input.py move 60 60" ||
  fail "the focus did not go to another window and back"
wait_log "hover: no name\$" 60 $((before + 1))

# A click that changes what lies under the pointer changes the pointer with it, with no move: the key (picked up
# first) opens the chest, whose area then takes no click, and the door opens the shed's close-up over the garden,
# which puts the door out of reach; the hand goes from both.
run=click_changes
read -r x y <<< "$(spot key)"
in_scene "$x" "$y"
wait_log "the key is in the inventory"
for row in "484 355 a locked chest|the key opened the chest" "654 175 the shed door|the shed is open"; do
  IFS="|" read -r place outcome <<< "$row"
  read -r x y name <<< "$place"
  hover_after_move $((wx + x)) $((wy + y)) "$name"
  wait_until "the hand over $name" at_pointer "$cyan"
  python3 "$here/fake_input.py" click $((wx + x)) $((wy + y))
  wait_log "$outcome"
  wait_until "the arrow in place of the hand after the click on $name" at_pointer "$magenta"
done
row=""

# Back to the front after a click on the desktop (left of the window), which takes the focus away (the level says
# so). Brought back without a click, as a task bar does, the window hears where the pointer went meanwhile: the hand
# and the name of the close-up's close. And one click brings it back and does what it does, on the scene (the
# close), on a button of the level window (Menu) and on the main menu (Options).
run=back_to_front
away() {
  local before
  before=$(grep -c "the game lost the focus" "$log" || true)
  python3 "$here/fake_input.py" click 10 $((wy + 300))
  wait_log "the game lost the focus" 60 $((before + 1))
}
away
before=$(grep -c "hover: close\$" "$log" || true)
python3 "$here/fake_input.py" move $((wx + 564)) $((wy + 145))
x_try xdotool windowactivate "$window_id"
wait_log "hover: close\$" 60 $((before + 1))
wait_until "the hand over the close-up's close, back in front" at_pointer "$cyan"
away
at 564 145
wait_log "the shed is closed"
away
at 825 497
wait_log "saved \(menu\)"
wait_log "main menu on screen" 120 2
# A lit button goes dark the same way: Options, lit from its right end, read at its left, clear of the drawn pointer.
options_button() {
  x_try import -window root -crop "60x16+$((wx + 450))+$((wy + 257))" +repage "$work/button.png" &&
    identify -format "%#" "$work/button.png"
}
# Whether the button looks as it did at the last call.
button_settles() {
  local now
  now=$(options_button)
  [ "$now" = "${last_button:-}" ] && return 0
  last_button=$now
  return 1
}
looks_lit() { [ "$(options_button)" != "$unlit" ]; }
looks_dark() { [ "$(options_button)" = "$unlit" ]; }
python3 "$here/fake_input.py" move 10 $((wy + 300))
wait_until "the Options button at rest" button_settles
unlit=$last_button
python3 "$here/fake_input.py" move $((wx + 580)) $((wy + 265))
wait_until "the Options button lit under the pointer" looks_lit
python3 "$here/switch_focus.py" "$window_id" 0.2 "python3 $here/fake_input.py move 60 60" ||
  fail "the focus did not go to another window and back"
wait_until "the Options button dark, the pointer off the window" looks_dark
away
at 512 265
wait_log "options on screen" 120 2
close_game

echo "pointer: the game's arrow drawn ($drawn pixels, the X pointer showing $blank); without its image the X" \
  "pointer shows ($removed pixels) and the log names the image once; the drawn pointer stays at the X pointer" \
  "through warps and full-screen switches, which keep the X pointer on the checkbox; a hand over the door and the" \
  "chest, whose names go with a quick motion out of the scene, and which goes when a click opens them; back in" \
  "front the window knows where the pointer went, and the click that brings it back does what it does"
