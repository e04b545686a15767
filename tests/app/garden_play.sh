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
# Where the level window's Hint button is drawn (sets hint_x and hint_y, design coordinates, and hint_bar, the charge
# bar over it as shot's size and place): the bar found on the bottom row by the colours of its charge (orange to
# green), the button in the blue of the buttons in the bar's middle column. The pointer is taken off the row first.
find_hint_button() {
  local bw bh bx by
  python3 "$here/fake_input.py" move $((wx + 40)) $((wy + 540))
  shot "$work/bottom.png" 1024 116 0 460
  read -r bw bh bx by <<< "$(convert "$work/bottom.png" -fx "g>0.6&&b<0.4" -threshold 50% -format "%@" info: |
    awk '{ split($0, g, /[x+]/); print g[1], g[2], g[3], g[4] + 460 }')"
  [ "${bw:-0}" -ge 100 ] && [ "${bh:-0}" -ge 4 ] || fail "no charge bar on the bottom row (${bw:-}x${bh:-}+${bx:-}+${by:-})"
  hint_x=$((bx + bw / 2))
  hint_y=$(convert "$work/bottom.png" -crop "1x116+$hint_x+0" +repage txt:- |
    awk -F'[:(),]' 'NR > 1 && $6 > 150 && $6 > $4 + 50 { n++; s += $2 } END { if (n) print int(s / n) + 460 }')
  [ -n "$hint_y" ] || fail "no Hint button in the charge bar's middle column"
  hint_bar="$bw $bh $bx $by"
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

# Holds: a game at debug level 2 started with KX_HOLD_AT=<text>[|<text>...] stands still at the frame after each log
# line holding one of the texts (its clock paused, its frames drawn), its log saying 'held at "<text>": <line>', until
# SIGUSR1 lets it go on. Such a test says what to do at a hold in looks (looks[<text>]=<command>: done, and
# forgotten, at the first hold at <text> that comes while it is there) and waits through past_holds and
# wait_log_past_holds, which take the holds in the order the game makes them: each hold's look when there is one,
# then the game goes on. The looks come in whatever order the game's lines do. holds_let_go counts the holds let go
# of the game $game_pid (0 again for each game).
declare -gA looks=()
holds_let_go=0
# A hold's line as far as its text (what a look at a log being written may find of it).
held_line=']: held at "[^"]*": '
holds_made() {
  local n
  n=$(grep -cE "$held_line" "$log" 2> /dev/null) || true
  echo "${n:-0}"
}
# The line of the hold the game is in, after its number in the log ("<number>:<line>"), and the text it is held at.
hold_line() { grep -nE "$held_line" "$log" | sed -n "$((holds_let_go + 1))p"; }
hold_text() { hold_line | sed -E 's/.*\]: held at "([^"]*)": .*/\1/'; }
# The hold the game is in: its look, if one is asked for, then the game goes on.
take_hold() {
  local text look
  text=$(hold_text)
  if [ -n "$text" ] && [ -n "${looks[$text]+set}" ]; then
    look=${looks[$text]}
    unset "looks[$text]"
    $look
  fi
  kill -USR1 "$game_pid" 2> /dev/null || fail "the game ended while it was held"
  holds_let_go=$((holds_let_go + 1))
}
# Waits until <command...> succeeds, for <seconds> at most, taking each hold on the way; fails with <what> at the
# deadline, and at once when the game ends first. Holds are made one at a time: the game is in the last one made
# unless the test has let it go already. Only a hold made before the command looked is taken: the command has seen
# what came before it.
past_holds() {
  local what=$1 deadline=$((SECONDS + $2)) made
  shift 2
  while :; do
    made=$(holds_made)
    "$@" && return 0
    [ $SECONDS -lt $deadline ] || fail "waited in vain for $what"
    [ -z "${game_pid:-}" ] || kill -0 "$game_pid" 2> /dev/null || fail "the game ended before $what"
    if [ "$made" -gt "$holds_let_go" ]; then take_hold; else sleep 0.2; fi
  done
}
# Whether the look at <text> is done (or was never asked for); whether every look is.
looked() { [ -z "${looks[$1]+set}" ]; }
all_looked() { [ ${#looks[@]} = 0 ]; }
# As wait_log (<pattern> [seconds] [count]), taking each hold on the way.
wait_log_past_holds() { past_holds "the log to say '$1'" "${2:-240}" logged "$1" "${3:-1}"; }

# A part of the window's picture: shot <file> <width> <height> <x> <y> (design coordinates).
shot() { x_try import -window root -crop "$2x$3+$((wx + $4))+$((wy + $5))" +repage "$1"; }

# The checkpoints: the part of the screen each compares, as shot's arguments after the file.
checkpoint_garden="640 400 64 55"      # the garden scene as the level opens
checkpoint_shed="640 400 64 55"        # the shed's close-up over the garden
checkpoint_puzzle="340 360 342 108"    # the mini-game's window as it opens
checkpoint_records="360 220 332 178"   # the record table
