# Sourced by the minimal game's tests and its recording tool once they have set exe (the kxgame the build placed
# beside "minimal/") and here (the tests' folder): copies of the game as the README says to make one, their starts, and
# waits for what their log says (generous limits: a loaded machine is slow).
. "$here/game_window.sh"

# The frame of a test (not of the recording tool): a skip without a display; a scratch folder $work, removed at exit
# (KEEP_WORK=1 keeps it) with the game ended; fail, which shows the log's last lines (and the row, when set); a
# private runtime and data folder; no boxes.
minimal_test_frame() {
  [ -n "${DISPLAY:-}" ] || { echo "no X display: the test is skipped"; exit 77; }
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  game_pid=""
  trap 'minimal_cleanup' EXIT
  export XDG_RUNTIME_DIR=$work/run XDG_DATA_HOME=$work/data KX_SUPPRESS_MESSAGE_BOXES=1
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME" && chmod 700 "$XDG_RUNTIME_DIR"
}
minimal_cleanup() {
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
fail() {
  echo "FAIL${row:+ ($row)}: $*" >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && { echo "-- last log lines:"; tail -n 30 "$log"; } >&2
  exit 1
}

# A copy of the game the build put in "minimal/" beside kxgame, with its own program: copy_minimal <folder>.
copy_minimal() {
  rm -rf "$1" && mkdir -p "$1" && cp -r "$(dirname "$exe")/minimal/." "$1/" ||
    fail "no minimal game beside $exe"
}

# Starts ./kxgame in folder $1 with the arguments after it, as the README says; sets game_pid and log.
start_minimal() {
  local folder=$1
  shift
  log=$XDG_DATA_HOME/KxSamples/KxMinimal/log.kxlog
  rm -f "$log"
  (cd "$folder" && exec ./kxgame "$@" > "$folder/game.out" 2>&1) &
  game_pid=$!
}

# The game's window: waits for it and sets window_id, wx and wy (its corner).
wait_minimal_window() {
  local line=""
  for _ in $(seq 1 1200); do
    line=$(x_try xwininfo -root -tree | grep '"kx minimal"' || true)
    [ -n "$line" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before it opened its window"
    sleep 0.1
  done
  [ -n "$line" ] || fail "no window titled \"kx minimal\""
  window_id=$(printf '%s\n' "$line" | awk '{print $1}')
  read -r wx wy <<< "$(x_try xwininfo -id "$window_id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')"
}

# Waits until the log holds a line containing the text $1 (at least $3 of them, 1 by default), for $2 seconds at
# most.
wait_log() {
  local deadline=$((SECONDS + ${2:-240})) count=${3:-1}
  until [ "$(grep -cF -- "$1" "$log" 2>/dev/null)" -ge "$count" ]; do
    [ $SECONDS -lt $deadline ] || fail "the game's log never said '$1'"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its log said '$1'"
    sleep 0.1
  done
}

# Closes the window as a player would; the game must end with 0.
close_minimal() {
  python3 "$here/close_window.py" "$window_id"
  local status=0
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" = 0 ] || fail "the game ended with $status"
}
