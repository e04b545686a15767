# Sourced by the game's shell tests (which define fail): the X windows titled "kx demo".
# A busy X server refuses a connection now and then ("Resource temporarily unavailable"): X clients try again.
x_try() {
  for _ in $(seq 1 20); do "$@" && return 0; sleep 0.1; done
  return 1
}
find_window() { x_try xwininfo -root -tree | grep '"kx demo"' || true; }

# Waits for the window of the game started as process $1 and prints its line; fails when the game ends first or
# no window comes within a minute (a loaded shared machine can take long over the first one).
wait_for_window() {
  local line=""
  for _ in $(seq 1 600); do
    line=$(find_window)
    [ -n "$line" ] && break
    kill -0 "$1" 2>/dev/null || fail "the game ended before it opened its window"
    sleep 0.1
  done
  [ -n "$line" ] || fail "no game window; the display's titled windows: $(xwininfo -root -tree 2>&1 | grep '"\|rror' | head -5)
the game's threads: $(ps -L -o stat,wchan:24,comm -p "$1" 2>&1 | head -12)"
  printf '%s\n' "$line"
}

# Waits (two minutes at most) until the game started as process $1 has presented its first frame, as its log $2
# says: from then on its main loop answers the window system. $3, when given, names the run in the failure.
wait_first_frame() {
  for _ in $(seq 1 1200); do
    grep -qs "first frame presented" "$2" && return 0
    kill -0 "$1" 2>/dev/null || fail "${3:+[$3] }the game ended before its first frame"
    sleep 0.1
  done
  fail "${3:+[$3] }no frame within two minutes"
}
