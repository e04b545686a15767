#!/usr/bin/env bash
# The game on a display that goes away under it: the X server ends, or another program destroys the game's
# window. Either way the game writes the player's options and saves, closes its log and ends with status 1,
# instead of dying inside Xlib with nothing written.
#   kxgame_display_lost_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
exe=$1
here=$2
work=$(mktemp -d /tmp/kxgame_display_lost.XXXXXX)
server=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/out.txt" ] && { echo "-- last output:"; tail -n 20 "$work/out.txt"; } >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && { echo "-- end of the log:"; tail -n 20 "$log"; } >&2
  exit 1
}
command -v Xvfb > /dev/null || { echo "no Xvfb"; exit 77; }
source "$here/game_window.sh"
export KX_SUPPRESS_MESSAGE_BOXES=1 ALSOFT_DRIVERS=null

# A private X server of this test's own, so that ending it disturbs nobody else.
start_server() {
  rm -f "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/displayfd" > "$work/xvfb.txt" 2>&1 &
  server=$!
  for _ in $(seq 1 300); do
    [ -s "$work/displayfd" ] && break
    sleep 0.1
  done
  [ -s "$work/displayfd" ] || fail "Xvfb did not start: $(cat "$work/xvfb.txt")"
  export DISPLAY=:$(head -n 1 "$work/displayfd")
}

# A fresh copy of the sample game started on that server; returns once it has presented a frame, with the
# player's files removed so that only the end can write them again.
start_game() {
  game=$work/$1
  export XDG_DATA_HOME=$work/data-$1 XDG_RUNTIME_DIR=$work/run-$1
  mkdir -p "$game" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$work/launch"
  chmod 700 "$XDG_RUNTIME_DIR"
  cp "$exe" "$game/"
  cp -r "$here/../../samples/demo/." "$game/"
  log=$XDG_DATA_HOME/KxSamples/KxDemo/log.kxlog
  saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves
  (cd "$work/launch" && exec "$game/kxgame" > "$work/out.txt" 2>&1) &
  game_pid=$!
  wait_first_frame "$game_pid" "$log" "$1"
  rm -f "$saves/options.xml" "$saves/saves.xml"
}

# Waits (two minutes at most) for the game to end after the loss and checks what it left.
expect_orderly_end() {
  local status=0 waited=0
  while kill -0 "$game_pid" 2>/dev/null && [ $waited -lt 1200 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  kill -0 "$game_pid" 2>/dev/null && fail "[$1] the game still runs two minutes after the display went away"
  wait "$game_pid" || status=$?
  game_pid=""
  [ "$status" = 1 ] || fail "[$1] the game ended with status $status, expected 1"
  grep -q "The display connection was lost ($2)" "$log" || fail "[$1] the log does not say why the game ended"
  for file in options.xml saves.xml; do
    [ -s "$saves/$file" ] || fail "[$1] $file was not written before the end: $(ls -la "$saves" 2>&1)"
  done
  [ "$(tail -n 1 "$log" | grep -c "the log ends here")" = 1 ] || fail "[$1] the log was not closed last"
}

# --- the X server ends.
start_server
start_game server
kill "$server"
wait "$server" 2>/dev/null || true
server=""
expect_orderly_end server "the X server closed the connection"

# --- another program destroys the game's window.
start_server
start_game destroyed
id=$(find_window | awk '{print $1}' | head -n 1)
[ -n "$id" ] || fail "no game window to destroy"
python3 "$here/destroy_window.py" "$id"
expect_orderly_end destroyed "another program destroyed the game's window"
echo "kxgame display lost: options and saves written and the log closed, for a server that ended and a destroyed window"
