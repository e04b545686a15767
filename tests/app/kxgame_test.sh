#!/usr/bin/env bash
# The game executable end to end: the version request, a start from another folder under a display, the
# window at the design size on screen, a second instance, a close request, the start-up scripts, a
# copy of the game whose script does not compile, and a copy that keeps saves.
#   kxgame_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
exe=$1
here=$2
exe_dir=$(cd "$(dirname "$exe")" && pwd)
work=$(mktemp -d /tmp/kxgame_test.XXXXXX)
first_pid=""
cleanup() {
  [ -n "$first_pid" ] && kill "$first_pid" 2>/dev/null || true
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  # What the game logged last, so a failure on a machine out of reach still tells something.
  [ -n "${log:-}" ] && [ -f "$log" ] && { echo "-- last log lines:"; tail -n 20 "$log"; } >&2
  exit 1
}

export XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/run KX_SUPPRESS_MESSAGE_BOXES=1
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" "$work/launch"
chmod 700 "$XDG_RUNTIME_DIR"

# --- version request: "version.txt" in the launch folder, CR LF, exit 0, no log, no window.
(cd "$work/launch" && env -u DISPLAY "$exe" --version --create-dumps > "$work/version.out" 2>&1) ||
  fail "--version did not exit 0"
printf 'Quenmor OBRIN Engine\r\nVersion: Olvern (Lua Scripts) 1.1.5\r\nCorvell Framework Library 1.2.3:11719 (branches)\r\nCorvell Framework Quest Engine 1.2.1:11734 (branches)' > "$work/expected.txt"
cmp "$work/launch/version.txt" "$work/expected.txt" || fail "version.txt differs"
grep -q "Quest Engine" "$work/version.out" || fail "the version text was neither shown nor reported"
[ -z "$(ls -A "$XDG_DATA_HOME")" ] || fail "--version created files in the data folder"
[ ! -e "$exe_dir/version.txt" ] || fail "--version wrote beside the executable"

if [ -z "${DISPLAY:-}" ]; then
  echo "no X display: the windowed part is skipped"
  exit 77
fi

log=$XDG_DATA_HOME/KxSamples/KxDemo/log.kxlog
. "$here/game_window.sh"

# --- normal start from another folder.
(cd "$work/launch" && exec "$exe" > "$work/game.out" 2>&1) &
first_pid=$!
window_line=$(wait_for_window "$first_pid")
[ "$(printf '%s\n' "$window_line" | grep -c '"kx demo"')" = 1 ] || fail "expected one window titled 'kx demo': $window_line"
[ "$(readlink "/proc/$first_pid/cwd")" = "$exe_dir" ] || fail "the working directory is not the executable's folder"
window_id=$(printf '%s\n' "$window_line" | awk '{print $1}')
geometry=$(x_try xwininfo -id "$window_id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
read -r wx wy ww wh <<< "$geometry"
# The demo keeps saves, so its window takes the options' windowed size: the 1024 x 576 design area, no bars.
[ "$ww" = 1024 ] && [ "$wh" = 576 ] || fail "window is ${ww}x${wh}, expected 1024x576"

pixel() { convert "$work/screen.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
# The logo on the loading window: "branch/logo1.jpg" (480 x 200) centred on the design area, fading in; its
# yellow ring crosses the design point (372, 226). The logo's time starts once it has been drawn: look until it
# shows, or until the game's log says the logos are over (the loading has begun). A loaded machine may take seconds
# over one screenshot: any warm yellow there, faded or not, is the logo.
logo="none yet"
lr=0 lb=255
deadline=$((SECONDS + 120))
shots=0
while [ $SECONDS -lt $deadline ]; do
  x_try import -window root "$work/screen.png"
  # Kept for the looks below at what the first seconds show.
  shots=$((shots + 1)) && cp "$work/screen.png" "$work/early-$shots.png"
  logo=$(pixel $((wx + 372)) $((wy + 226)))
  IFS=, read -r lr lg lb <<< "$logo"
  [ "$lr" -ge 40 ] && [ $((lb * 2)) -le "$lr" ] && break
  grep -q "loading complete" "$log" 2>/dev/null && break
  sleep 0.1
done
[ "$lr" -ge 40 ] && [ $((lb * 2)) -le "$lr" ] || fail "no logo drawn on the loading window (pixel $logo)"

x_try import -window root "$work/screen.png"
# The frame counter ("show_fps" with debug 1): white digits at the design area's top-left corner. A slow machine may
# not have drawn it yet: look again until it shows, for a minute at most.
deadline=$((SECONDS + 60))
while :; do
  bright=$(convert "$work/screen.png" -crop 30x22+$((wx))+$((wy)) +repage -format "%[fx:int(255*maxima)]" info:)
  [ "$bright" -ge 200 ] || [ $SECONDS -ge $deadline ] && break
  sleep 0.2
  x_try import -window root "$work/screen.png"
done
[ "$bright" -ge 200 ] || fail "no frame counter drawn at the top-left of the design area (brightest $bright)"

# The demo's backdrop clip beside the start screen: its square turns about the clip's centre.
[ "$(pixel $((wx + 918)) $((wy + 288)))" != "0,0,0" ] || fail "the demo clip is not drawn"
# The sparks clip at the left: warm particles below its text object, whose box is blue. The effects start with the
# game's first frames and move on: the screenshots taken while the logo was looked for come first, then new ones.
sparks_at() { convert "$1" -crop 100x80+$((wx + 56))+$((wy + 255)) +repage -format "%[fx:int(255*maxima.r)]" info:; }
sparks=0
for shot in $(seq 1 "$shots"); do
  sparks=$(sparks_at "$work/early-$shot.png")
  [ "$sparks" -ge 150 ] && cp "$work/early-$shot.png" "$work/screen.png" && break
done
if [ "$sparks" -lt 150 ]; then
  deadline=$((SECONDS + 60))
  while :; do
    x_try import -window root "$work/screen.png"
    sparks=$(sparks_at "$work/screen.png")
    [ "$sparks" -ge 150 ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.2
  done
fi
[ "$sparks" -ge 150 ] || fail "no particles drawn in the sparks clip (reddest $sparks)"
label=$(convert "$work/screen.png" -crop 16x8+$((wx + 66))+$((wy + 223)) +repage -format "%[fx:int(255*mean.b)]" info:)
[ "$label" -ge 100 ] || fail "the sparks clip's text box is not drawn (mean blue $label)"

# --- a second instance exits 0 without a window, and the first is asked to come to the front.
(cd "$work/launch" && timeout 20 "$exe" > "$work/second.out" 2>&1) || fail "the second instance did not exit 0"
grep -q "another copy of the game is already running" "$work/second.out" ||
  fail "the second instance did not say why it ended: $(cat "$work/second.out")"
[ "$(find_window | grep -c '"kx demo"')" = 1 ] || fail "the second instance opened a window"
# The logo lasts 4 s; then the loading runs, the story clip plays for 1.5 s and the scripts' "Run" takes over. The
# log is live: wait for the loading's end there.
deadline=$((SECONDS + 180))
until grep -q "loading complete" "$log" 2>/dev/null; do
  [ $SECONDS -lt $deadline ] || fail "the loading did not complete"
  sleep 0.2
done

# --- the demo's video plays in the bottom right corner of the design area (192 x 144 at 816, 416): drawn, and its
# picture changes from one look to the next.
video_region() {
  x_try import -window root "$work/screen.png"
  convert "$work/screen.png" -crop 192x144+$((wx + 816))+$((wy + 416)) +repage "$work/video.rgb"
}
playing=""
deadline=$((SECONDS + 120))
while [ $SECONDS -lt $deadline ]; do
  video_region && cp "$work/video.rgb" "$work/video-before.rgb"
  sleep 0.2
  video_region
  bright=$(convert -size 192x144 -depth 8 "$work/video.rgb" -format "%[fx:int(255*mean)]" info:)
  if [ "$bright" -ge 30 ] && ! cmp -s "$work/video.rgb" "$work/video-before.rgb"; then playing=yes; break; fi
done
[ -n "$playing" ] || fail "the demo's video is not playing in the bottom right corner (mean $bright)"

# --- the wheel turned over every part of the design area (the options window's list and its scroll bar among
# them): the sample's scripts answer every action without a Lua error (checked in the log below).
python3 "$here/wheel_sweep.py" "$wx" "$wy" $((wx + 1023)) $((wy + 575)) 32 ||
  fail "the wheel could not be turned"

# --- a close request shuts the game down once and ends it with 0.
python3 "$here/close_window.py" "$window_id"
status=0
wait "$first_pid" || status=$?
first_pid=""
[ "$status" = 0 ] || fail "the game ended with $status"
for line in "app init complete" "properties/constants.xml" "loading complete" \
            "another instance asked this one to come to the front" "CApp::Init(): Bind lua" \
            "CApp::Init(): saves enabled" "CApp::Init(): load script main.lua and run it" \
            'start screen "demo_screen": 7 widgets' "Clips loaded" "Particles compiled: 2" \
            "loading window: 1 logos"; do
  grep -q "$line" "$log" || fail "the log lacks '$line': $(cat "$log")"
done
# The second copy appended its own lines to the running copy's log: each copy shut down once.
[ "$(grep -c 'shutdown\.\.\.' "$log")" = 2 ] || fail "'shutdown...' is not logged once per copy"
[ "$(grep -c 'shutdown complete\.\.\.' "$log")" = 2 ] || fail "'shutdown complete...' is not logged once per copy"
[ "$(grep -c 'log created' "$log")" = 2 ] || fail "the second copy did not append to the running copy's log"
# The scripts ran: "ShoudDisableSaves" of init.lua answered, "Init" of main.lua printed, and no script error.
grep -q "demo: Init called, application bound, Lua 5.1" "$work/game.out" ||
  fail "the script function Init did not run: $(cat "$work/game.out")"
# ... through the game's own bindings: standard and fixed-capacity strings, vectors and rectangles.
grep -q 'demo: title_label = "kx demo — hidden objects" at 312,40 400x60$' "$work/game.out" ||
  fail "the demo's title line is missing: $(cat "$work/game.out")"
! grep -q "Lua Error" "$log" || fail "the sample's scripts reported an error: $(cat "$log")"
# No sound card here: the game runs silent after one log line, and the script's calls return 0.
[ "$(grep -c 'Cannot initialize audio subsystem' "$log")" = 1 ] || fail "the missing audio device is not logged once"
grep -q "demo: settings of KxSamples KxDemo, debug level 1, platform 1, clock speed 2" "$work/game.out" ||
  fail "the demo did not read its settings through kx.core: $(cat "$work/game.out")"
grep -q "demo: sound off, click 0" "$work/game.out" ||
  fail "the demo's sound calls did not answer as silent: $(cat "$work/game.out")"
# After loading, "Run" prepares the music of "tracks_options" and starts it through the game's script tables.
grep -q "CTrackManager: 2 track groups, fade time 2000 ms" "$log" || fail "the track groups were not loaded: $(cat "$log")"
grep -q "\]\[demo\]\[1\]: script clip demo_pulse, period 1000 ms$" "$log" ||
  fail "the demo's script-driven clip did not load: $(cat "$log")"
grep -q "demo: Run called, music group demo_music fading in, birds at index 0" "$work/game.out" ||
  fail "the script function Run did not start the music: $(cat "$work/game.out")"
[ "$(grep -c "demo: Run called" "$work/game.out")" = 1 ] || fail "Run was not called exactly once: $(cat "$work/game.out")"
# The game's frame resumes the script threads through "ManageThreads".
grep -q "demo: script threads resumed for 30 frames" "$work/game.out" ||
  fail "the script threads were not resumed: $(cat "$work/game.out")"
# The game's main menu over the start screen: a first start has no player, so the menu asked for one.
grep -q "\[game\]\[1\]: main menu, no player yet" "$log" || fail "the main menu did not ask for a player: $(cat "$log")"

# --- a copy of the game whose main script does not compile: the error is logged, "Init" is missing, and the
# game still completes its start-up and shuts down once.
export XDG_DATA_HOME=$work/data2
mkdir -p "$XDG_DATA_HOME" "$work/copy"
cp "$exe" "$work/copy/"
cp -r "$here/../../samples/demo/." "$work/copy/"
printf 'function Init(app)\n  print("never"\nend\n' > "$work/copy/scripts/main.lua"
log=$XDG_DATA_HOME/KxSamples/KxDemo/log.kxlog
# "--create-dumps" runs the whole start-up, scripts included, and then shuts down without waiting for input.
status=0
(cd "$work/launch" && timeout 120 "$work/copy/kxgame" --create-dumps > "$work/copy.out" 2>&1) || status=$?
[ "$status" = 0 ] || fail "the copy with a broken script ended with $status"
for line in "caption: Lua Error" "failed to load lua file: scripts/main.lua (LUA_ERRSYNTAX)" \
            "can't find function Init" "app init complete"; do
  grep -q "$line" "$log" || fail "the copy's log lacks '$line': $(cat "$log")"
done
! grep -q "never" "$work/copy.out" || fail "the broken script ran"
[ "$(grep -c 'shutdown complete\.\.\.' "$log")" = 1 ] || fail "the copy did not shut down once"
# The dumps include the sound declarations: seven 352-byte records after the 8-byte header.
[ "$(stat -c %s "$work/copy/properties/sounds.bindump")" = 2472 ] || fail "sounds.bindump is missing or has the wrong size"
# ... and the particle declarations: two 384-byte records after the 8-byte header.
[ "$(stat -c %s "$work/copy/properties/particles.bindump")" = 776 ] || fail "particles.bindump is missing or has the wrong size"

# --- copies that cannot start: a "gui.xml" of random bytes, a start screen that is not declared, no
# "scripts/main.lua". The player is told what failed (standard error here: boxes are off) and the game ends non-zero.
broken_copy() {
  rm -rf "$work/broken" && mkdir -p "$work/broken" && cp "$exe" "$work/broken/" &&
    cp -r "$here/../../samples/demo/." "$work/broken/"
}
export XDG_DATA_HOME=$work/data4
log=$XDG_DATA_HOME/KxSamples/KxDemo/log.kxlog
for damage in gui start main; do
  broken_copy
  case $damage in
    gui) head -c 4096 /dev/urandom > "$work/broken/properties/gui.xml"; expected='"properties/gui.xml" cannot be read' ;;
    start) sed -i 's/start_screen="[^"]*"/start_screen="no_such_window"/' "$work/broken/game.xml"
           expected='start screen "no_such_window" is not a window' ;;
    main) rm "$work/broken/scripts/main.lua"; expected='"scripts/main.lua" is missing' ;;
  esac
  status=0
  (cd "$work/launch" && timeout 120 "$work/broken/kxgame" > "$work/broken.out" 2>&1) || status=$?
  [ "$status" = 1 ] || fail "the copy with a broken $damage ended with $status"
  grep -q "$expected" "$work/broken.out" || fail "standard error does not say '$expected': $(cat "$work/broken.out")"
  grep -q "\[app\]\[3\]: .*$expected" "$log" || fail "the log does not say '$expected': $(cat "$log")"
done

# --- a copy of the game that keeps saves: the player's options and profiles are written at shut-down into an
# owner-only "saves" folder, and a damaged "saves.xml" is kept aside at the next start.
export XDG_DATA_HOME=$work/data3
mkdir -p "$XDG_DATA_HOME" "$work/saving"
cp "$exe" "$work/saving/"
cp -r "$here/../../samples/demo/." "$work/saving/"
printf 'function ShoudDisableSaves()\n  return false\nend\n' > "$work/saving/scripts/init.lua"
saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves
log=$XDG_DATA_HOME/KxSamples/KxDemo/log.kxlog
(cd "$work/launch" && timeout 120 "$work/saving/kxgame" --create-dumps > "$work/saving.out" 2>&1) ||
  fail "the copy that keeps saves did not end with 0"
grep -q "CApp::Init(): saves enabled" "$log" || fail "saves were not enabled: $(cat "$log")"
[ "$(stat -c %a "$saves")" = 700 ] || fail "the saves folder is not owner-only"
for file in options.xml saves.xml saves.xml.crc; do
  [ "$(stat -c %a "$saves/$file")" = 600 ] || fail "$file is missing or not owner-only"
done
grep -q '<Profiles current_profile_name="" current_profile_name="" ' "$saves/saves.xml" || fail "saves.xml: $(cat "$saves/saves.xml")"
printf 'damage' >> "$saves/saves.xml"
(cd "$work/launch" && timeout 120 "$work/saving/kxgame" --create-dumps > "$work/saving.out" 2>&1) ||
  fail "the copy with damaged saves did not end with 0"
ls "$saves" | grep -q '^saves\.xml\.corrupt-' || fail "the damaged saves.xml was not kept: $(ls "$saves")"
grep -q "does not match" "$log" || fail "the damaged saves were not reported"
echo "kxgame: version, start, window size, second instance, close, start-up scripts, sounds and saves all as expected"
