#!/usr/bin/env bash
# The sample game with a main script that does not compile shows one box, Lua's message with the file and the line,
# in a process of its own that holds none of the game's files. The game is killed (SIGKILL) while the box is up:
# the box goes with it and a second start of the mended game runs. Then SIGTERM while the box is up: the box goes
# and the game shuts down normally with 0.
#   kxgame_box_kill_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
# This test is about the boxes themselves.
unset KX_SUPPRESS_MESSAGE_BOXES

box_window() { x_try xwininfo -root -tree | grep -q '"Lua Error"'; }
gone() { ! kill -0 "$1" 2>/dev/null; }

cp "$work/game/scripts/main.lua" "$work/main.lua.good"
printf 'function Init(app)\n  print("never"\nend\n' > "$work/game/scripts/main.lua"

# Starts the broken copy and waits for its box; sets box to the box's process.
start_with_box() {
  rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
  start_copy "$work/game"
  wait_log "caption: Lua Error" 120
  wait_until "the box's window" box_window
  # By its name: a sanitized game may have a child of the sanitizer's own beside the box (under ThreadSanitizer one
  # that holds the game's standard error, its symbolizer), which came first.
  box=$(pgrep -P "$game_pid" -f '^kx-message-box ' | head -n 1 || true)
  [ -n "$box" ] || fail "the box has no process of its own"
  [ "$(grep -c 'caption: ' "$log")" = 1 ] || fail "more than one box: $(grep -A1 'caption: ' "$log")"
  grep -qF 'message: [string "scripts/main.lua"]:3:' "$log" || fail "the box does not give Lua's message"
  # Neither the single-instance lock nor the log nor any other file of the game is open in the box.
  local held
  held=$(ls -l "/proc/$box/fd" 2>/dev/null | grep -E "MutexKX|\.kxlog|$work" || true)
  [ -z "$held" ] || fail "the box holds the game's files: $held"
}

run=kill
start_with_box
kill -KILL "$game_pid"
wait "$game_pid" 2>/dev/null || true
game_pid=""
wait_until "the box to end with the game" gone "$box"
wait_until "the box's window to close" eval '! box_window'

# The second start, of the mended game, runs: it reaches its main menu.
cp "$work/main.lua.good" "$work/game/scripts/main.lua"
rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
start_copy "$work/game"
wait_log "main menu, no player yet" 180
! grep -q "already running" "$log" || fail "the second start took the killed game for a running one"
close_game

run=term
printf 'function Init(app)\n  print("never"\nend\n' > "$work/game/scripts/main.lua"
start_with_box
kill -TERM "$game_pid"
status=0
timeout 120 tail --pid="$game_pid" -f /dev/null || fail "the game did not end on SIGTERM while its box was up"
wait "$game_pid" || status=$?
game_pid=""
[ "$status" = 0 ] || fail "the game ended with $status on SIGTERM"
wait_until "the box to end" gone "$box"
grep -q "shutdown complete" "$log" || fail "the game did not shut down normally"
echo "box kill: one box, gone with the game; the next start runs; SIGTERM ends box and game"
