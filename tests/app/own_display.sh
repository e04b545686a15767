#!/usr/bin/env bash
# Runs a game test on an X server of its own: no other test's window covers its screens or takes its focus, and its
# window manager manages only its windows, so game tests run beside each other and beside the unit tests.
#   own_display.sh <command> [arguments...]
set -uo pipefail
command -v Xvfb > /dev/null || { echo "no Xvfb: the test is skipped"; exit 77; }
dir=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$dir/displayfd" > "$dir/xvfb.txt" 2>&1 &
server=$!
for _ in $(seq 1 600); do
  [ -s "$dir/displayfd" ] && break
  kill -0 "$server" 2> /dev/null || break
  sleep 0.1
done
[ -s "$dir/displayfd" ] || { echo "Xvfb did not start within a minute: $(cat "$dir/xvfb.txt")" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$dir/displayfd")
"$@"
