# Sourced by the sample game's play-through test and by tools/record-garden-playthrough.sh (which define fail):
# starting a copy of the game, waiting for what its log says, input at design coordinates, screenshots.
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)}
. "$here/game_window.sh"

# The garden's hiding places are drawn from this seed, so that recorded input finds every thing where it was
# recorded; a test that wants another garden sets its own.
export KX_GARDEN_SEED=${KX_GARDEN_SEED-1}

# A copy of the sample game beside a copy of the executable, at debug level 2 (record and playback).
#   make_copy <kxgame> <folder>
make_copy() {
  rm -rf "$2" && mkdir -p "$2" && cp "$1" "$2/" && cp -r "$here/../../samples/demo/." "$2/" &&
    sed -i 's/debug="1"/debug="2"/' "$2/game.xml"
}

# Starts the copy in folder $1 with the arguments after it; sets game_pid, wx, wy (the window's corner) and log.
start_copy() {
  local folder=$1
  shift
  log=$XDG_DATA_HOME/KxSamples/KxDemo/log.kxlog
  (cd "$folder" && exec ./kxgame "$@" > "$folder/game.out" 2>&1) &
  game_pid=$!
  local line
  line=$(wait_for_window "$game_pid")
  window_id=$(printf '%s\n' "$line" | awk '{print $1}')
  read -r wx wy <<< "$(x_try xwininfo -id "$window_id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')"
}

# Waits until the log has a line matching the extended pattern $1 (at least $3 of them, 1 by default), for $2
# seconds at most (a loaded machine is slow, so the limits are generous).
wait_log() {
  local deadline=$((SECONDS + ${2:-180})) count=${3:-1}
  until [ "$(grep -cE "$1" "$log" 2>/dev/null)" -ge "$count" ]; do
    [ $SECONDS -lt $deadline ] || fail "the game's log never said '$1'"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its log said '$1'"
    sleep 0.1
  done
}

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

# A part of the window's picture: shot <file> <width> <height> <x> <y> (design coordinates).
shot() { x_try import -window root -crop "$2x$3+$((wx + $4))+$((wy + $5))" +repage "$1"; }

# The checkpoints: the part of the screen each compares, as shot's arguments after the file.
checkpoint_garden="640 400 64 55"      # the garden scene as the level opens
checkpoint_shed="640 400 64 55"        # the shed's close-up over the garden
checkpoint_puzzle="340 360 342 108"    # the mini-game's window as it opens
checkpoint_records="360 220 332 178"   # the record table

# Closes the game's window as a player would and expects the game to end with 0.
close_game() {
  python3 "$here/close_window.py" "$window_id"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" = 0 ] || fail "the game ended with $status"
}
