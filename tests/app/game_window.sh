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

# Starts openbox on the display and waits until it manages it (it owns the selection WM_S0); sets wm_pid. The
# caller ends it (the shell tests through busy()).
start_window_manager() {
  command -v openbox > /dev/null || fail "openbox is not installed (tools/install-deps.sh installs it)"
  openbox --sm-disable > "${work:-/tmp}/openbox.out" 2>&1 &
  wm_pid=$!
  local _
  for _ in $(seq 1 600); do
    x_try xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended at once: $(cat "${work:-/tmp}/openbox.out")"
    sleep 0.1
  done
  fail "openbox did not take the display within a minute"
}
