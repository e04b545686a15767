# The game tests' set-up, sourced first by a test started as <test>.sh <path to kxgame> <folder of the tests>
# (`. "$2/game_test.sh"`): sets exe (the kxgame the build made) and here (this folder), both absolute, and brings
# copies of a game as a game maker makes one, their starts, their window, their log and their close; and
# game_test_frame, the frame most game tests run in. Input and screenshots at design coordinates, and the sample
# garden's places, are in garden_play.sh (sourced here too).
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$2" && pwd)
. "$here/test_lib.sh"

# The game a test plays (use_game demo|minimal): the sample game (copied from samples/demo beside kxgame), or the
# minimal game the README starts from (the folder the build put beside kxgame, with its own program). The minimal
# game's tests wait for fixed text in its log, the sample's for extended patterns.
use_game() {
  game_kind=$1
  case $1 in
    demo) game_title="kx demo" game_home=KxSamples/KxDemo log_match=-E ;;
    minimal) game_title="kx minimal" game_home=KxSamples/KxMinimal log_match=-F ;;
    *) fail "no game $1 (demo or minimal)" ;;
  esac
}
use_game demo

# The frame of a game test (game_test_frame demo|minimal): a skip without a display, a scratch folder $work, a
# private runtime folder and data folder ($work/data), no message boxes, and a fresh copy of the game at debug level 2
# (record and playback) in $work/game.
game_test_frame() {
  need_display
  scratch
  private_runtime
  use_game "$1"
  export XDG_DATA_HOME=$work/data
  mkdir -p "$XDG_DATA_HOME"
  copy_game "$work/game" 2
}

# A fresh copy of the game in folder $1, at debug level $2 when given (the game's own level otherwise).
copy_game() {
  rm -rf "$1" && mkdir -p "$1" || fail "no folder $1"
  if [ "$game_kind" = minimal ]; then
    cp -r "$(dirname "$exe")/minimal/." "$1/" || fail "no minimal game beside $exe"
  else
    cp "$exe" "$1/" && cp -r "$here/../../samples/demo/." "$1/" || fail "the sample game could not be copied"
  fi
  [ -z "${2:-}" ] || sed -i "s/debug=\"1\"/debug=\"$2\"/" "$1/game.xml"
}
# A fresh copy in $work/$1 with a data folder of its own, for tests that make several: sets game, XDG_DATA_HOME and
# log.
new_copy() {
  game=$work/$1
  export XDG_DATA_HOME=$work/data-$1
  rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
  copy_game "$game"
  log=$XDG_DATA_HOME/$game_home/log.kxlog
}
# Every start of a game in these tests comes here: in folder $1, the command after it (the game, or a wrapper such as
# timeout that starts it), its output in $out, with the libraries the sanitizer pass preloads (test_lib.sh). A game
# started without them loads Mesa's driver itself, and what the driver leaks is neither attributed nor suppressed:
# LeakSanitizer fails the game at its end. It replaces the shell it runs in, so that a game started in the
# background is the process $! names: call it as "(launch ...)" or "launch ... &".
launch() {
  cd "$1" || exit 1
  shift
  LD_PRELOAD=$game_preload exec "$@" > "$out" 2>&1
}

# Runs the copy $game from another folder to its end (two minutes at most) with the arguments given, its output in
# $out; returns its status. Without a window to close, only "--create-dumps" or a refused start end by themselves.
run_copy() {
  out=${out:-$work/out.txt}
  mkdir -p "$work/launch"
  (launch "$work/launch" timeout 120 "$game/kxgame" "$@")
}

# Starts ./kxgame in folder $1 with the arguments after it, as the README says (through $game_wrapper when set); sets
# game_pid, log (removed first, each start's own, unless keep_log=1: the log of the run before is kept by the game)
# and out (what the game prints: $game_out when set, else game.out in the folder).
start_game() {
  local folder=$1
  shift
  log=$XDG_DATA_HOME/$game_home/log.kxlog
  out=${game_out:-$folder/game.out}
  [ -n "${keep_log:-}" ] || rm -f "$log"
  # shellcheck disable=SC2086 # the wrapper's words
  launch "$folder" ${game_wrapper:-} ./kxgame "$@" &
  game_pid=$!
}
# ... and waits for its window: sets window_id, wx and wy (its corner).
start_copy() {
  start_game "$@"
  wait_window
}

# The game's windows (titled as the game's are) on the display, one line each.
find_window() { x_try xwininfo -root -tree | grep "\"$game_title\"" || true; }
# Waits (two minutes at most) for the window of the game started as process $1 and prints its line; fails when the
# game ends first.
wait_for_window() {
  local line="" _
  for _ in $(seq 1 1200); do
    line=$(find_window)
    [ -n "$line" ] && break
    kill -0 "$1" 2> /dev/null || fail "the game ended before it opened its window"
    sleep 0.1
  done
  [ -n "$line" ] || fail "no window titled \"$game_title\"; the display's titled windows: $(xwininfo -root -tree 2>&1 | grep '"\|rror' | head -5)
the game's threads: $(ps -L -o stat,wchan:24,comm -p "$1" 2>&1 | head -12)"
  printf '%s\n' "$line"
}
# The window of the game $game_pid: sets window_id, wx and wy (its corner).
wait_window() {
  local line
  line=$(wait_for_window "$game_pid") || { failed=1; exit 1; }
  window_id=$(printf '%s\n' "$line" | awk '{print $1}')
  read -r wx wy <<< "$(x_try xwininfo -id "$window_id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')"
}

# The game window's place and size on the screen, "x y width height".
window_geometry() {
  x_try xwininfo -id "$window_id" |
    awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /^  Width/{w=$2} /^  Height/{h=$2} END{print x, y, w, h}'
}

# Where the X pointer is on the screen, "x y".
x_pointer_at() { python3 "$here/pointer_image.py" | awk '{print $4, $5}'; }
# Whether two points "x y" lie within 3 pixels of each other (design pixels are 1.25 screen pixels wide in full
# screen).
near() { awk -v s="$1" -v p="$2" 'BEGIN { split(s, a, " "); split(p, b, " ")
  exit !((a[1] - b[1]) ^ 2 <= 9 && (a[2] - b[2]) ^ 2 <= 9) }'; }
# Whether the X pointer is at the screen point "$1 $2".
pointer_on() {
  seen="the X pointer at $(x_pointer_at)"
  near "$(x_pointer_at)" "$1 $2"
}
# The screen point "x y" of the design point ($1, $2) in full screen: the design size scaled to fit the screen
# ($screen_w x $screen_h), centred.
full_screen_point() {
  awk -v w="$screen_w" -v h="$screen_h" -v x="$1" -v y="$2" 'BEGIN { s = w / 1024 < h / 576 ? w / 1024 : h / 576
    printf "%d %d\n", (w - 1024 * s) / 2 + x * s, (h - 576 * s) / 2 + y * s }'
}

# On a first start of the sample: a player ("Anna") made in the profile window, then "Full screen" ticked in the
# Options window, which saves the options.
full_screen_from_options() {
  python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 167)) type Anna wait 0.5 click $((wx + 512)) $((wy + 231))
  wait_log "player Anna created"
  wait_log "main menu on screen"
  at 512 265
  wait_log "options on screen"
  at 369 288
  wait_log "options music [0-9]+, sound [0-9]+, full screen, .*, saved"
}

# Waits (two minutes at most) for the game $game_pid to end; sets status to its exit status. $1 says what failed
# when it does not end.
wait_game_end() {
  local deadline=$((SECONDS + 120))
  while kill -0 "$game_pid" 2> /dev/null; do
    [ $SECONDS -lt $deadline ] || fail "${1:-the game did not end}"
    sleep 0.1
  done
  status=0
  wait "$game_pid" || status=$?
  game_pid=""
}
# Starts the copy in $work/game on a fresh data folder whose saves hold one player, Ann, and waits until its main menu
# is on show.
start_at_menu_as_ann() {
  rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
  write_saves "$(saves_of)" '<Profiles current_profile_name="Ann" >
<profile name="Ann" guid="a11" game_guid="" ></profile>
</Profiles>'
  start_copy "$work/game"
  wait_log "main menu on screen"
}
# Closes the game's window as a player would; the game must stop and end with 0.
# Closes the game's window and waits for its end: close_game [expected status, 0 by default].
close_game() {
  python3 "$here/close_window.py" "$window_id"
  wait_game_end "the game did not stop on the close request"
  [ "$status" = "${1:-0}" ] || fail "the game ended with $status, expected ${1:-0}"
}

# The player's saves folder of the game under way.
saves_of() { echo "$XDG_DATA_HOME/$game_home/saves"; }

# Writes "saves.xml" into folder $1 with the body $2 (its <Profiles> element) as the game writes it (CR LF line ends),
# and its checksum file: the CRC-32 table run from 0 with nothing inverted, printed as a signed number. A body too
# large for an argument is given as "@" and the file that holds it.
write_saves() {
  mkdir -p "$1"
  python3 - "$1" "$2" << 'EOF'
import sys, zlib
folder, body = sys.argv[1], sys.argv[2]
if body.startswith('@'):
    body = open(body[1:]).read()
data = ('<?xml version="1.0" encoding="UTF-8"?>\n' + body + '\n').replace('\n', '\r\n').encode()
crc = zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF
open(folder + '/saves.xml', 'wb').write(data)
open(folder + '/saves.xml.crc', 'w').write(str(crc - (1 << 32) if crc >= 1 << 31 else crc))
EOF
}
# Whether the checksum file beside the saves file $1 matches it, as write_saves writes one.
saves_checksum_matches() {
  python3 - "$1" << 'EOF'
import sys, zlib
data = open(sys.argv[1], 'rb').read()
crc = zlib.crc32(data, 0xFFFFFFFF) ^ 0xFFFFFFFF
sys.exit(int(open(sys.argv[1] + '.crc').read()) != (crc - (1 << 32) if crc >= 1 << 31 else crc))
EOF
}


# Starts openbox on the display and waits until it manages it (it owns the selection WM_S0); sets wm_pid. The
# caller ends it (through busy()). A busy X server refuses a connection now and then, and openbox then ends at once
# without a display: it is started again.
start_window_manager() {
  command -v openbox > /dev/null || fail "openbox is not installed (tools/install-deps.sh installs it)"
  wm_pid=""
  wait_until "openbox to take the display" window_manager_up
}
window_manager_up() {
  local out=${work:-/tmp}/openbox.out
  if [ -z "$wm_pid" ] || ! kill -0 "$wm_pid" 2> /dev/null; then
    [ -z "$wm_pid" ] || grep -q "Failed to open the display" "$out" || fail "openbox ended at once: $(cat "$out")"
    openbox --sm-disable > "$out" 2>&1 &
    wm_pid=$!
  fi
  x_try xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"
}

. "$here/garden_play.sh"
