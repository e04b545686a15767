# Sourced by game_test.sh: input at design coordinates, screenshots, and the sample garden's hiding places.

# The garden's hiding places are drawn from this seed, so that recorded input finds every thing where it was
# recorded; a test that wants another garden sets its own.
export KX_GARDEN_SEED=${KX_GARDEN_SEED-1}

# Input at design coordinates of the window (the game runs at its 1024 x 576 design size).
# at x y [x y ...] clicks each point in turn, in one go, $gap seconds apart (none by default).
at() {
  local args=()
  while [ $# -ge 2 ]; do
    args+=(click $((wx + $1)) $((wy + $2)))
    [ -n "${gap:-}" ] && args+=(wait "$gap")
    shift 2
  done
  python3 "$here/fake_input.py" "${args[@]}"
}
# ... and in the garden scene, whose corner is at (64, 55) of the level window.
in_scene() {
  local args=()
  while [ $# -ge 2 ]; do
    args+=($((64 + $1)) $((55 + $2)))
    shift 2
  done
  at "${args[@]}"
}
# Where to click a hidden thing ($1: its id), as in_scene's arguments: the level logs a point of it that no front
# piece covers as it places it ("hidden coin in place 2: click at 196,309"); the last such line is the level on show.
spot() {
  local line
  line=$(grep -oE "hidden $1 in place [0-9]+: click at [0-9]+,[0-9]+" "$log" | tail -1)
  [ -n "$line" ] || fail "the level did not say where the $1 hides"
  echo "${line##* at }" | tr , ' '
}
type_text() { python3 "$here/fake_input.py" type "$1"; }
# Clicks the sliding puzzle's cells given (0 to 8, row by row), $gap seconds apart, where the level's log last placed
# its tiles ("puzzle tiles at x,y, n pixels each").
click_cells() {
  local line at x y size points=() cell
  line=$(grep -oE "puzzle tiles at [0-9]+,[0-9]+, [0-9]+ pixels" "$log" | tail -1)
  [ -n "$line" ] || fail "the level did not say where the puzzle's tiles are"
  at=${line#puzzle tiles at }
  x=${at%%,*} y=${at#*,} y=${y%%,*}
  size=${line##*, } size=${size%% *}
  for cell in "$@"; do points+=($((x + cell % 3 * size + size / 2)) $((y + cell / 3 * size + size / 2))); done
  at "${points[@]}"
}

# A part of the window's picture: shot <file> <width> <height> <x> <y> (design coordinates).
shot() { x_try import -window root -crop "$2x$3+$((wx + $4))+$((wy + $5))" +repage "$1"; }

# The checkpoints: the part of the screen each compares, as shot's arguments after the file.
checkpoint_garden="640 400 64 55"      # the garden scene as the level opens
checkpoint_shed="640 400 64 55"        # the shed's close-up over the garden
checkpoint_puzzle="340 360 342 108"    # the mini-game's window as it opens
checkpoint_records="360 220 332 178"   # the record table
