# The helpers every shell test of this folder shares, sourced before anything else (they define nothing the test
# must set first): skipping, failing with the end of the game's output and log, a scratch folder removed at exit
# with every process the test started, a private runtime folder, an X server of one's own, and waits with a
# deadline. A loaded shared machine is slow, so every limit is generous; a wait ends early once its game has ended.

# The libraries the test command preloads into the programs under test (the sanitizer pass keeps Mesa's driver
# loaded to their end): given as KX_GAME_PRELOAD, so that the thousands of shell tools a test starts do not load
# them too; a game start passes them on as LD_PRELOAD=$game_preload (launch, in game_test.sh).
game_preload=${KX_GAME_PRELOAD:-${LD_PRELOAD:-}}

# Ends the test as skipped (ctest's SKIP_RETURN_CODE): skip <reason>.
skip() {
  echo "$*: the test is skipped"
  exit 77
}
need_display() { [ -n "${DISPLAY:-}" ] || skip "no X display"; }
# The pixels that differ between two screenshots (ImageMagick's compare, its fuzz in per cent: differing_pixels <a>
# <b> [fuzz]). Two pictures that cannot be compared (one missing, sizes that differ, compare's own error) give what
# compare said instead of a number, so that no check of a count takes them for "nothing differs".
differing_pixels() {
  local a b said
  a=$(identify -format '%wx%h' "$1" 2>/dev/null) || a=missing
  b=$(identify -format '%wx%h' "$2" 2>/dev/null) || b=missing
  if [ "$a" != "$b" ] || [ "$a" = missing ]; then
    echo "not-comparable($a:$b)"
    return 0
  fi
  said=$(compare -metric AE -fuzz "${3:-0}%" "$1" "$2" null: 2>&1 || true)
  case "$said" in
    '' | *[!0-9.e+]*) echo "not-comparable($said)" ;;
    *) awk -v n="$said" 'BEGIN { printf "%d\n", n }' ;;
  esac
}

# The end of a file, when the test has one: show_tail <heading> <file> <lines>.
show_tail() { [ -n "$2" ] && [ -f "$2" ] && { echo "-- $1:"; tail -n "$3" "$2"; } >&2 || true; }
# The start of a sanitizer's report in the game's output ($out) or in the standard error a game of debug level 1 or
# more sends to t73_stderr.txt in its folder (the demo's), where the end of $out never shows it.
show_sanitizer_report() {
  local file
  for file in "${out:-}" "${work:-}/game/t73_stderr.txt"; do
    [ -n "$file" ] && [ -f "$file" ] || continue
    grep -m1 -A12 -E "ERROR: (Address|Leak|Memory)Sanitizer|runtime error:" "$file" |
      sed "1i -- a sanitizer's report ($(basename "$file")):" >&2 || true
  done
}
# Fails the test: names the run ($run) or table row ($row) under way, and shows the end of the game's output ($out)
# and log ($log), so that a failure on a machine out of reach still tells something.
fail() {
  failed=1
  echo "FAIL${run:+ ($run run)}${row:+ ($row)}: $*" >&2
  show_tail "last output" "${out:-}" 20
  show_sanitizer_report
  show_tail "last log lines" "${log:-}" 30
  exit 1
}

# A scratch folder $work for the test (scratch [name]; the script's name by default) in the temporary directory,
# removed at exit after a pass unless KEEP_WORK=1 (kept and named after a failure), when the game ($game_pid), its X
# server ($server) and every process in busy() are ended too.
scratch() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/${1:-$(basename "$0" .sh)}.XXXXXX")
  game_pid=""
  server=""
  busy=()
  trap end_test EXIT
  # ctest's timeout ends the test with SIGTERM: the exit still cleans up.
  trap 'exit 143' TERM INT
}
end_test() {
  # A command that stopped the test under set -e says nothing of its own: name it and the log's end.
  local status=$? command=$BASH_COMMAND
  if [ "$status" != 0 ] && [ "$status" != 77 ] && [ -z "${failed:-}" ]; then
    echo "FAIL${run:+ ($run run)}${row:+ ($row)}: the test stopped with status $status at: $command" >&2
    show_tail "last log lines" "${log:-}" 30
  fi
  [ -n "${game_pid:-}" ] && kill "$game_pid" 2> /dev/null || true
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2> /dev/null || true; done
  stop_display
  if [ "$status" != 0 ] && [ "$status" != 77 ]; then
    echo "the failed test's files are kept in $work" >&2
  elif [ -z "${KEEP_WORK:-}" ]; then
    rm -rf "$work"
  fi
}

# The game's per-session files (its single-instance lock) in an owner-only folder of the test's own, and no message
# boxes: nobody is there to close them.
private_runtime() {
  export XDG_RUNTIME_DIR=$work/run KX_SUPPRESS_MESSAGE_BOXES=1
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# An X server of the caller's own (start_display [screen [Xvfb arguments...]], 1280x1024x24 by default): sets server
# (its process) and server_display (":n"), exports nothing. Xvfb picks a free display itself and writes its number
# once it accepts connections.
start_display() {
  command -v Xvfb > /dev/null || skip "no Xvfb"
  local numbers screen=${1:-1280x1024x24}
  shift || true
  numbers=$(mktemp "${TMPDIR:-/tmp}/displayfd.XXXXXX")
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3> "$numbers" > "$numbers.out" 2>&1 &
  server=$!
  local _
  for _ in $(seq 1 600); do
    [ -s "$numbers" ] && break
    kill -0 "$server" 2> /dev/null || break
    sleep 0.1
  done
  [ -s "$numbers" ] || fail "Xvfb did not start within a minute: $(cat "$numbers.out")"
  server_display=:$(head -n 1 "$numbers")
  rm -f "$numbers" "$numbers.out"
}
stop_display() {
  [ -n "${server:-}" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  server=""
}

# A busy X server refuses a connection now and then ("Resource temporarily unavailable"): X clients try again, for
# half a minute at most (a loaded machine's server may refuse for seconds).
x_try() {
  local deadline=$((SECONDS + 30))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# Waits (two minutes at most) until the command "$@" succeeds: wait_until <what is awaited> <command...>. What the
# command last saw, when it leaves it in seen, is named in the failure.
wait_until() {
  local what=$1 deadline=$((SECONDS + 120))
  shift
  seen=""
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "waited in vain for $what${seen:+ (last seen: $seen)}"
    sleep 0.1
  done
}

# Waits until the log $log has a line matching $1 (at least $3 of them, 1 by default), for $2 seconds at most (240 by
# default); fails at once when the game ($game_pid, if any) ends first. $1 is an extended pattern, or fixed text
# when log_match=-F.
wait_log() {
  local deadline=$((SECONDS + ${2:-240})) count=${3:-1}
  until logged "$1" "$count"; do
    [ $SECONDS -lt $deadline ] || fail "the game's log never said '$1'"
    [ -z "${game_pid:-}" ] || kill -0 "$game_pid" 2> /dev/null || fail "the game ended before its log said '$1'"
    sleep 0.2
  done
}
# Whether the log has at least $2 lines matching $1 (the first one found without a count: the tests wait a lot, and a
# loaded machine is slow to start processes).
logged() {
  if [ "$2" = 1 ]; then
    grep -q "${log_match:--E}" -- "$1" "$log" 2> /dev/null
  else
    local seen
    seen=$(grep -c "${log_match:--E}" -- "$1" "$log" 2> /dev/null) || true
    [ "${seen:-0}" -ge "$2" ]
  fi
}
