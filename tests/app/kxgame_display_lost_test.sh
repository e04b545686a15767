#!/usr/bin/env bash
# The game on a display that goes away under it: the X server ends, or another program destroys the game's
# window. Either way the game writes the player's options and saves, closes its log and ends with status 1,
# instead of dying inside Xlib with nothing written.
#   kxgame_display_lost_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
scratch
export KX_SUPPRESS_MESSAGE_BOXES=1 ALSOFT_DRIVERS=null

# A private X server of this test's own, so that ending it disturbs nobody else.
start_server() {
  start_display
  export DISPLAY=$server_display
}

# A fresh copy of the sample game started on that server; returns once it has presented a frame, with the
# player's files removed so that only the end can write them again. Its main script keeps a command's pipe open (the
# command's pid in $kept_pid_file), which the end must end too.
start_lost_game() {
  run=$1
  new_copy "$1"
  kept_pid_file=$work/kept-$1.pid
  printf '\nKeptCommand = io.popen("echo $$ > %s; exec sleep 300")\n' "$kept_pid_file" >> "$game/scripts/main.lua"
  export XDG_RUNTIME_DIR=$work/run-$1
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves
  start_game "$game"
  wait_log "first frame presented" 120
  wait_until "the script's command to start" test -s "$kept_pid_file"
  rm -f "$saves/options.xml" "$saves/saves.xml"
}

# Waits (two minutes at most) for the game to end after the loss and checks what it left.
expect_orderly_end() {
  wait_game_end "[$1] the game still runs two minutes after the display went away"
  [ "$status" = 1 ] || fail "[$1] the game ended with status $status, expected 1"
  grep -q "The display connection was lost ($2)" "$log" || fail "[$1] the log does not say why the game ended"
  for file in options.xml saves.xml; do
    [ -s "$saves/$file" ] || fail "[$1] $file was not written before the end: $(ls -la "$saves" 2>&1)"
  done
  [ "$(tail -n 1 "$log" | grep -c "the log ends here")" = 1 ] || fail "[$1] the log was not closed last"
  local kept
  kept=$(cat "$kept_pid_file" 2>/dev/null || true)
  [ -n "$kept" ] || fail "[$1] the script's command never started"
  ! kill -0 "$kept" 2>/dev/null || { kill -9 "$kept"; fail "[$1] the script's command outlived the game"; }
}

# --- the X server ends.
start_server
start_lost_game server
stop_display
expect_orderly_end server "the X server closed the connection"

# --- another program destroys the game's window.
start_server
start_lost_game destroyed
id=$(find_window | awk '{print $1}' | head -n 1)
[ -n "$id" ] || fail "no game window to destroy"
python3 "$here/destroy_window.py" "$id"
expect_orderly_end destroyed "another program destroyed the game's window"
echo "kxgame display lost: options and saves written and the log closed, for a server that ended and a destroyed window"
