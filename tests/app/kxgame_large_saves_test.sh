#!/usr/bin/env bash
# A player whose saves hold 64,000 variables. The saves are checked at load and at every save, on the pair about to
# become the backup: on SIGTERM the close's save must check and write them within the grace the request gives, so the
# game ends in its orderly way (status 0, the close's save written) with every variable saved, not with the forced end.
#   kxgame_large_saves_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
variables=64000

python3 - "$work/body.xml" "$variables" << 'PY'
import sys
with open(sys.argv[1], 'w') as body:
    body.write('<Profiles current_profile_name="Ann" >\n<profile name="Ann" guid="a11" game_guid="" >\n')
    for i in range(1, int(sys.argv[2]) + 1):
        body.write('<var name="Room%d.visited" value="%d" />\n' % (i, i))
    body.write('</profile>\n</Profiles>')
PY
rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
write_saves "$(saves_of)" "@$work/body.xml"
start_copy "$work/game"
wait_log "main menu on screen"
touch "$work/term"
start=$EPOCHREALTIME
kill -TERM "$game_pid"
wait_game_end "the game did not end on SIGTERM"
took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
[ "$status" = 0 ] || fail "the game ended with $status on SIGTERM after $took s, not 0"
grep -q "shutdown complete" "$log" || fail "no orderly shut-down"
saves=$(saves_of)/saves.xml
python3 -c 'import os, sys; sys.exit(os.stat(sys.argv[1]).st_mtime_ns <= os.stat(sys.argv[2]).st_mtime_ns)' \
  "$saves" "$work/term" || fail "the close did not save"
saves_checksum_matches "$saves" || fail "the saves' checksum does not match: $(cat "$saves.crc" 2>&1)"
saved=$(grep -c '<var name="Room' "$saves" || true)
[ "$saved" = "$variables" ] || fail "the saves hold $saved of the $variables variables"
echo "ok: SIGTERM with $variables variables ended in order after $took s"
