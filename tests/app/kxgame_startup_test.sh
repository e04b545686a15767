#!/usr/bin/env bash
# The game's start-up paths end to end: starts that find no display, a display that refuses them or no OpenGL,
# which end with a sentence and status 1 (the images of "--create-dumps" need no display and are written all the
# same); the binary images written by "--create-dumps" and read by the next start in place of their XML, damaged
# images falling back to the XML, the stop notification with and without saves (a game without saves makes no saves
# folder), a stop before the scripts said whether saves are kept, second copies beside one started through a linked
# data folder, the test switches ignored at the sample's own debug level, and the replay arguments with the redirected
# output at debug level 2.
#   kxgame_startup_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
scratch
private_runtime
out=$work/out.txt

# --- starts that cannot show the game: a display that no server holds, none at all, one that refuses the game (no
# authority), and a window without OpenGL 3.3. Each ends with 1 and says why on standard error and in the log.
unused_display() {
  local n=4200
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo ":$n"
}
# Runs the copy $game with DISPLAY $1 (none when empty) and the arguments after it; sets status.
run_on() {
  local display=$1
  shift
  status=0
  if [ -n "$display" ]; then
    (export DISPLAY=$display; run_copy "$@") || status=$?
  else
    (unset DISPLAY WAYLAND_DISPLAY; run_copy "$@") || status=$?
  fi
}
new_copy refused
# A server that lets in only those who hold its cookie, which the game does not.
: > "$work/cookies"
xauth -q -f "$work/cookies" add :0 . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')"
start_display 640x480x24 -auth "$work/cookies"
refusing=$server_display
dead=$(unused_display)
for row in "no server|$dead|no display server answers at \"$dead\" (DISPLAY)" \
           "no display||neither DISPLAY nor WAYLAND_DISPLAY is set" \
           "refused|$refusing|the display \"$refusing\" (DISPLAY) refused the connection: Authorization required" \
           "no OpenGL|${DISPLAY:-}|its window has no OpenGL 3.3 to draw with (OpenGL context: "; do
  IFS='|' read -r row display expected <<< "$row"
  [ "$row" != "no OpenGL" ] || [ -n "$display" ] || continue
  rm -f "$log"
  # Mesa offers OpenGL 3.0 at most: the game's 3.3 core context cannot be made.
  if [ "$row" = "no OpenGL" ]; then export MESA_GL_VERSION_OVERRIDE=3.0; fi
  XAUTHORITY=$work/none run_on "$display"
  unset MESA_GL_VERSION_OVERRIDE
  [ "$status" = 1 ] || fail "the start ended with $status"
  grep -F "Error: The game cannot start: " "$out" | grep -qF "$expected" ||
    fail "standard error does not say '$expected'"
  grep -F "[app][3]: The game cannot start: " "$log" | grep -qF "$expected" || fail "the log does not say '$expected'"
  # Said once, the X library's complaint included.
  [ "$(grep -c "Authorization required" "$out")" -le 1 ] || fail "the refusal is repeated on standard error"
done
row=""
stop_display
# ... and the images, which need no window, are written all the same.
new_copy imagesnowhere
all_images="properties/strings.xml.bin_utf16le properties/strings.xml.bin_utf32le properties/resources.bindump properties/sounds.bindump
        properties/clips.bindump properties/particles.bindump fonts/basefont.xml.bindump fonts/title.xml.bindump
        properties/quest.bindump"
for display in "$dead" ""; do
  row="images, DISPLAY ${display:-unset}"
  for image in $all_images; do rm -f "$game/$image"; done
  run_on "$display" --create-dumps
  [ "$status" = 0 ] || fail "the images' run ended with $status"
  for image in $all_images; do [ -s "$game/$image" ] || fail "$image was not written"; done
done
row=""
need_display

# Runs the copy's whole start-up and its image writing, which ends without input.
dump_run() {
  rm -f "$log"
  run_copy --create-dumps "$@" || fail "the start ended with $?"
}
expect_log() { grep -q -- "$1" "$log" || fail "the log lacks '$1': $(cat "$log")"; }

# --- images: written, then read by the next start without the XML they came from.
new_copy dumps
images="properties/resources.bindump properties/sounds.bindump properties/clips.bindump
        properties/particles.bindump fonts/basefont.xml.bindump fonts/title.xml.bindump properties/quest.bindump"
sources="properties/resources.xml properties/sounds.xml properties/clips.xml properties/particles
         fonts/basefont.xml fonts/title.xml properties/quest.xml"
dump_run
for image in $images; do [ -s "$game/$image" ] || fail "$image was not written"; done
# The start-up's own lines, in their order.
expected='CApp::Init(): GetSettings().LoadXml(L"properties/constants.xml");
CApp::Init(): done
CApp::Init(): GetSettings().LoadXml(L"properties/effects.xml");
CApp::Init(): done
CApp::Init(): GetSettings().LoadXml(L"properties/guitemplates.xml");
CApp::Init(): done
CApp::Init(): GetSettings().LoadXml(L"properties/gui.xml");
CApp::Init(): done
CApp::Init(): Bind lua
CApp::Init(): done
CApp::Init(): load script main.lua and run it
CApp::Init(): done
CApp::Init(): done'
steps=$(grep -o 'CApp::Init(): \(GetSettings.*\|Bind lua\|load script.*\|done\)$' "$log")
[ "$steps" = "$expected" ] || fail "the start-up lines are not in order: $steps"
mkdir "$work/sources"
for source in $sources; do mv "$game/$source" "$work/sources/"; done
dump_run
expect_log "Particles loaded from 'properties/particles.bindump': 3"
expect_log "Clips loaded"
expect_log "CApp::Init(): 3 fonts declared, 3 loaded"
expect_log "loading window: 1 logos"
! grep -q "Particles compiled\|Cannot find\|Can't load\|is damaged\|corrupted" "$log" || fail "the images were not used: $(cat "$log")"
! grep -q "LoadXml loading properties/quest.xml" "$log" || fail "the quest was read from its XML: $(cat "$log")"
# ... and a damaged image: its XML is read instead, with a log line, and the game starts as before.
for source in $sources; do mv "$work/sources/$(basename "$source")" "$game/$(dirname "$source")/"; done
# Damaged, not of another revision: the header stays, the records are cut short.
for image in $images; do head -c 12 "$game/$image" > "$work/cut"; printf 'damaged' >> "$work/cut"; cp "$work/cut" "$game/$image"; done
dump_run
expect_log "Particles compiled: 3"
expect_log "'properties/clips.bindump' has wrong format version or is corrupted"
expect_log "'properties/particles.bindump' has wrong format version or is corrupted"
expect_log "Textures bindump is corrupted"
expect_log "properties/sounds.bindump is damaged"
expect_log "properties/quest.bindump is damaged: the quest is built from properties/quest.xml instead"
expect_log "Clips loaded"
! grep -q "is not declared\|no texture\|no font" "$log" || fail "a damaged image left something out: $(cat "$log")"
expect_log "CApp::Init(): 3 fonts declared, 3 loaded"
expect_log "loading window: 1 logos"

# --- stop: "quest.OnClose" is called only when saves are kept. The window's close button stops the game.
run_and_close() {
  rm -f "$log"
  launch "$work/launch" "$game/kxgame" "$@" &
  game_pid=$!
  wait_window
  wait_log "first frame presented" 120
  close_game "${expected_status:-0}"
}
on_close='quest = quest or {}
function quest.OnClose() print("quest.OnClose called") end
'
for saves in true false; do
  new_copy "saves-$saves"
  { printf 'function ShoudDisableSaves()\n  return %s\nend\n' "$saves"; printf '%s' "$on_close"; } > "$game/scripts/init.lua"
  run_and_close
  if [ "$saves" = true ]; then
    expect_log "CApp::Init(): saves disabled"
    ! grep -q "quest.OnClose called" "$work/out.txt" || fail "quest.OnClose was called without saves"
    # Nothing of the player's is made: the data folder holds the log alone.
    left=$(ls -A "$XDG_DATA_HOME/KxSamples/KxDemo" | grep -v '^log\.\(previous\.\)\?kxlog$' || true)
    [ -z "$left" ] || fail "a game that keeps no saves made $left in its data folder"
  else
    expect_log "CApp::Init(): saves enabled"
    grep -q "quest.OnClose called" "$work/out.txt" || fail "quest.OnClose was not called on stop: $(cat "$work/out.txt")"
    [ -e "$XDG_DATA_HOME/KxSamples/KxDemo/saves/options.xml" ] || fail "the options were not kept"
  fi
  # Read at the start with saves or without: its faults are named, and a broken one refused, before any level.
  expect_log "LoadXml loading properties/quest.xml"
done

# --- a request to end the game before scripts/init.lua has said whether it keeps saves: the script's own chunk sends
# the game SIGTERM and waits in a command, which the request ends (so the request has landed when the chunk goes on;
# the game reads no named pipe, which held it here once). A game that keeps none writes none, and it has no
# quest.OnClose to miss. Before, such a game wrote its options and saves.
new_copy early-stop
{
  printf 'os.execute("kill -TERM $PPID; exec sleep 30")\n'
  printf 'function ShoudDisableSaves()\n  return true\nend\n'
  printf '%s' "$on_close"
} > "$game/scripts/init.lua"
rm -f "$log"
mkdir -p "$work/launch"
launch "$work/launch" "$game/kxgame" &
game_pid=$!
wait_game_end "the game did not end on SIGTERM during its start"
[ "$status" = 0 ] || fail "the game ended with $status on SIGTERM during its start"
saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves
[ ! -e "$saves" ] || fail "a game that keeps no saves made its saves folder: $(ls -A "$saves")"
expect_log "before its scripts said whether it keeps saves: nothing is saved"
! grep -q "can't find function quest.OnClose" "$log" || fail "the close looked for quest.OnClose: $(grep -F OnClose "$log")"
! grep -q "quest.OnClose called" "$work/out.txt" || fail "quest.OnClose was called without saves"

# --- one copy per player's data whatever path reaches it: the data moved to another disk and a link left in its
# place. A copy started through the link holds the folder the link names; copies from another session, through the
# link or through the folder's own path, end without a window. Before, the link was not followed and nothing was
# locked: every copy ran on the same saves.
new_copy linked
disk=$work/disk
mkdir -p "$disk/KxSamples/KxDemo" "$XDG_DATA_HOME/KxSamples" "$work/launch" && mkdir -m 700 "$work/run-other"
ln -s "$disk/KxSamples/KxDemo" "$XDG_DATA_HOME/KxSamples/KxDemo"
start_copy "$game"
for home in "$XDG_DATA_HOME" "$disk"; do
  row="second copy in $home"
  (out=$work/second.out XDG_DATA_HOME=$home XDG_RUNTIME_DIR=$work/run-other run_copy) ||
    fail "the second copy did not end with 0: $(cat "$work/second.out")"
  grep -q "another copy of the game is already running on this player's data" "$work/second.out" ||
    fail "the second copy did not say that one runs: $(cat "$work/second.out")"
done
row=""
! grep -q "without its lock" "$log" "$out" || fail "the linked folder was not locked: $(cat "$out")"
close_game

# --- test switches: the sample at the level it ships with (1) neither ends after its first frame nor holds; it runs
# on through its loading as a player's would, and names each switch it ignored once in its log.
new_copy switches
rm -f "$log"
switches=(KX_HOLD_AT="logo 1 in full colour" KX_EXIT_AFTER_FIRST_FRAME=1 KX_MEASURE_FRAMES_SECONDS=1
          KX_MEASURE_FROM="logo 1" KX_MEASURE_RAW_DRAW=1)
mkdir -p "$work/launch"
launch "$work/launch" env "${switches[@]}" "$game/kxgame" &
game_pid=$!
wait_window
wait_log "logo 1 in full colour" 120
python3 "$here/fake_input.py" click $((wx + 512)) $((wy + 288))
wait_log "loading complete" 180
close_game
! grep -q 'held at\|frame rate measurement\|measured [a-z ]*rate' "$log" || fail "a switch took effect: $(grep 'held at\|measure' "$log")"
for switch in "${switches[@]}"; do
  [ "$(grep -c "test switch ${switch%%=*} ignored: it needs debug=\"2\"" "$log")" = 1 ] ||
    fail "${switch%%=*} is not named once as ignored: $(grep 'test switch' "$log")"
done

# --- replay arguments: only at debug level 2, which also sends the output to owner-only files.
new_copy replay
long_name=$(printf 'r%.0s' $(seq 1 88))
dump_run record f
expect_log 'CApp::Init(): replay state 0, file ""'
! grep -q "replay state [12]" "$log" || fail "debug level 1 took the replay words"
[ ! -e "$game/t73_stdout.txt" ] || fail "debug level 1 redirected the output"
sed -i 's/debug="1"/debug="2"/' "$game/game.xml"
# A playback file must exist to be taken: one of no events (its record size, then its count).
printf '\020\0\0\0\0\0\0\0' > "$game/f"
# A replay word refused runs the game all the same, and the run ends with 1.
for case in "record f|1|f||0" "playback f|2|f||0" "record|0|||1" "record $long_name|0||refused: $long_name|1"; do
  IFS='|' read -r words state file extra expected_status <<< "$case"
  # "--create-dumps" ends the start by itself, but as a third word it would be taken for the file name.
  # shellcheck disable=SC2086
  if [ "$words" = record ]; then
    run_and_close record
  else
    status=0
    run_copy $words --create-dumps || status=$?
    [ "$status" = "$expected_status" ] || fail "'$words' ended with $status, expected $expected_status"
  fi
  grep -q "CApp::Init(): replay state $state, file \"$file\"" "$log" || fail "'$words': $(grep 'replay' "$log")"
  [ -z "$extra" ] || expect_log "$extra"
  rm -f "$log"
done
expected_status=""
[ "$(stat -c %a "$game/t73_stdout.txt")" = 600 ] || fail "t73_stdout.txt is missing or not owner-only"
[ "$(stat -c %a "$game/t73_stderr.txt")" = 600 ] || fail "t73_stderr.txt is missing or not owner-only"
echo "kxgame start-up: images, fallbacks, stop with and without saves, replay arguments all as expected"
