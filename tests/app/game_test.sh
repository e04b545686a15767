# The frame of the sample game's end-to-end tests, sourced once they have set exe (the kxgame to copy) and here
# (their folder): a skip without a display; a scratch folder $work, removed at exit (KEEP_WORK=1 keeps it) with the
# game copy and any helper processes in busy() ended; fail, which shows the log's last lines; a private runtime
# folder; and a fresh copy of the game in $work/game.
if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: the test is skipped"
  exit 77
fi
work=$(mktemp -d "/tmp/$(basename "$0" .sh).XXXXXX")
game_pid=""
busy=()
cleanup() {
  # A command that stopped the test under set -e says nothing of its own: name it and the log's end.
  local status=$? command=$BASH_COMMAND
  if [ "$status" != 0 ] && [ -z "${failed:-}" ]; then
    echo "FAIL${run:+ ($run run)}: the test stopped with status $status at: $command" >&2
    [ -n "${log:-}" ] && [ -f "$log" ] && { echo "-- last log lines:"; tail -n 25 "$log"; } >&2
  fi
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  failed=1
  echo "FAIL${run:+ ($run run)}: $*" >&2
  [ -n "${log:-}" ] && [ -f "$log" ] && { echo "-- last log lines:"; tail -n 25 "$log"; } >&2
  exit 1
}
. "$here/garden_play.sh"
export XDG_RUNTIME_DIR=$work/run KX_SUPPRESS_MESSAGE_BOXES=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
make_copy "$exe" "$work/game"
