#!/usr/bin/env bash
# The game executable end to end: the version request, a start from another folder under a display, the
# window at the design size on screen, the player's start screen, the engine showcase behind its button, a second
# instance, one from another session on the same data, a close request, the start-up scripts, a copy of the game
# whose script does not compile, and a copy that keeps saves. KX_GAME_ROWS runs one group of rows (in_rows below),
# each a ctest test of its own with its own time limit.
#   kxgame_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
exe_dir=$(cd "$(dirname "$exe")" && pwd)
scratch
private_runtime
export XDG_DATA_HOME=$work/data
mkdir -p "$XDG_DATA_HOME" "$work/launch"

# The rows of one ctest test (tests/app/CMakeLists.txt): start (the version request, the start and its logo, the
# copies beside it, the player's start screen, the close), showcase (the start again, and the showcase before the
# close) and copies (the copies started to their end); KX_GAME_ROWS unset runs every row, the first two in one game.
in_rows() { [ -z "${KX_GAME_ROWS:-}" ] || [ "$KX_GAME_ROWS" = "$1" ]; }

if in_rows start; then
  # --- version request: "version.txt" in the launch folder, CR LF, exit 0, no log, no window.
  (out=$work/version.out launch "$work/launch" env -u DISPLAY "$exe" --version --create-dumps) ||
    fail "--version did not exit 0"
  printf 'Quenmor OBRIN Engine\r\nVersion: Olvern (Lua Scripts) 1.1.5\r\nCorvell Framework Library 1.2.3:11719 (branches)\r\nCorvell Framework Quest Engine 1.2.1:11734 (branches)' > "$work/expected.txt"
  cmp "$work/launch/version.txt" "$work/expected.txt" || fail "version.txt differs"
  grep -q "Quest Engine" "$work/version.out" || fail "the version text was neither shown nor reported"
  [ -z "$(ls -A "$XDG_DATA_HOME")" ] || fail "--version created files in the data folder"
  [ ! -e "$exe_dir/version.txt" ] || fail "--version wrote beside the executable"
fi

[ -n "${DISPLAY:-}" ] || skip "no X display$(! in_rows start || echo " (the version request passed)")"

if in_rows start || in_rows showcase; then
  log=$XDG_DATA_HOME/KxSamples/KxDemo/log.kxlog

  # --- normal start from another folder, after an earlier run whose log it keeps, the game held at its logo's full
  # colours until the test has looked at it (KX_HOLD_AT, let go with SIGUSR1). Holds need debug level 2, so this is a
  # copy at that level, which writes what it prints to t73_stdout.txt in its folder.
  copy_game "$work/game" 2
  # The copy held at its logo; the copies started beside it run this one (run_copy) and end by themselves.
  game=$work/game held=$work/game/kxgame
  said=$work/game/t73_stdout.txt
  mkdir -p "$(dirname "$log")"
  printf 'the run before\n' > "$log"
  out=$work/game.out launch "$work/launch" env KX_HOLD_AT="logo 1 in full colour" "$held" &
  game_pid=$!
  window_line=$(wait_for_window "$game_pid")
  [ "$(printf '%s\n' "$window_line" | grep -c '"kx demo"')" = 1 ] || fail "expected one window titled 'kx demo': $window_line"
  [ "$(readlink "/proc/$game_pid/cwd")" = "$work/game" ] || fail "the working directory is not the executable's folder"
  window_id=$(printf '%s\n' "$window_line" | awk '{print $1}')
  geometry=$(x_try xwininfo -id "$window_id" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x, y, w, h}')
  read -r wx wy ww wh <<< "$geometry"
  # The demo keeps saves, so its window takes the options' windowed size: the 1024 x 576 design area, no bars.
  [ "$ww" = 1024 ] && [ "$wh" = 576 ] || fail "window is ${ww}x${wh}, expected 1024x576"

  pixel() { convert "$work/screen.png" -format "%[fx:int(255*p{$1,$2}.r)],%[fx:int(255*p{$1,$2}.g)],%[fx:int(255*p{$1,$2}.b)]" info:; }
  click() { python3 "$here/fake_input.py" click $((wx + $1)) $((wy + $2)); }
  # The logo on the loading window: "branch/logo1.jpg" (480 x 200) centred on the design area, faded in to its full
  # colours; its yellow ring crosses the design point (372, 226) in (240, 189, 61). Held, it stays until let go.
  logo_shown() {
    x_try import -window root "$work/screen.png"
    seen=$(pixel $((wx + 372)) $((wy + 226)))
    local r g b
    IFS=, read -r r g b <<< "$seen"
    [ "$r" -ge 200 ] && [ "$g" -ge 150 ] && [ "$b" -le 100 ]
  }
  wait_log 'held at "logo 1 in full colour"'
  wait_until "the logo drawn on the loading window" logo_shown

  if in_rows start; then
    # --- a copy started from another session (a runtime folder of its own) on the same player's data ends too, without a
    # window, and writes nothing into the data folder: every file there but the running copy's log is as it was, and the
    # log only grew by the running copy's lines.
    data_files() { (cd "$XDG_DATA_HOME" && find . -not -name log.kxlog -printf '%p %s %T@ %m\n' | sort); }
    data_files > "$work/data-before"
    cp "$log" "$work/log-before"
    mkdir -m 700 "$work/run-other"
    (out=$work/other.out XDG_RUNTIME_DIR=$work/run-other run_copy) ||
      fail "the copy from another session did not exit 0: $(cat "$work/other.out")"
    grep -q "another copy of the game is already running on this player's data" "$work/other.out" ||
      fail "the copy from another session did not say why it ended: $(cat "$work/other.out")"
    [ "$(find_window | grep -c '"kx demo"')" = 1 ] || fail "the copy from another session opened a window"
    data_files | diff "$work/data-before" - || fail "the copy from another session changed the data folder"
    cmp -s -n "$(stat -c %s "$work/log-before")" "$work/log-before" "$log" || fail "the copy from another session changed the running log"

    # --- a second instance exits 0 without a window, and the first is asked to come to the front. It writes nothing
    # into the running game's log (which only grows by the running game's lines) nor the run before it kept.
    cp "$log" "$work/log-before"
    previous=$(dirname "$log")/log.previous.kxlog
    [ "$(cat "$previous")" = "the run before" ] || fail "the run before was not kept: $(cat "$previous")"
    (out=$work/second.out run_copy) || fail "the second instance did not exit 0"
    grep -q "another copy of the game is already running" "$work/second.out" ||
      fail "the second instance did not say why it ended: $(cat "$work/second.out")"
    [ "$(find_window | grep -c '"kx demo"')" = 1 ] || fail "the second instance opened a window"
    cmp -s -n "$(stat -c %s "$work/log-before")" "$work/log-before" "$log" || fail "the second instance changed the running log"
    [ "$(cat "$previous")" = "the run before" ] || fail "the second instance changed the run kept from before"
  fi
  kill -USR1 "$game_pid"
  click 512 288
  # Then the loading runs, the story clip plays for 1.5 s and the scripts' "Run" takes over. The log is live: wait for
  # the loading's end there.
  wait_log "loading complete" 180
  # The brightest value of a part of the screen: crop_max <width> <height> <x> <y> [channel expression].
  crop_max() { convert "$work/screen.png" -crop "$1x$2+$((wx + $3))+$((wy + $4))" +repage -format "%[fx:int(255*${5:-maxima})]" info:; }

  # --- the player's start screen: a first start asks for a player over the main menu, both on the quiet backdrop of
  # the menu screen. Nothing of the engine showcase is there: no frame counter at the top left, no video at the
  # bottom right.
  wait_log "players on screen" 120
  # The sample makes none of the mistakes the engine names as it starts: no warning and no error up to here, but for
  # the missing sound card of a machine without one (said once: checked below).
  mistakes=$(grep -E '\]\[[23]\]: ' "$log" |
    grep -v -e '\]\[sound\]\[2\]: ALSA: ' -e '\]\[sound\]\[2\]: Cannot initialize audio subsystem' \
      -e 'could not be started (not declared, or no sound output)' || true)
  [ -z "$mistakes" ] || fail "the sample game's start logged warnings or errors: $mistakes"
  x_try import -window root "$work/screen.png"
  # The moon of the backdrop, pale and warm, well above the night sky beside it (both dimmed by the open windows).
  moon=$(pixel $((wx + 812)) $((wy + 104)))
  sky=$(pixel $((wx + 700)) $((wy + 200)))
  IFS=, read -r mr mg mb <<< "$moon"
  [ "$mr" -ge 60 ] && [ "$mr" -gt "$mb" ] && [ "$mr" -ge $((2 * ${sky%%,*})) ] ||
    fail "the menu's backdrop is not drawn (the moon's pixel is $moon, the sky's $sky)"
  [ "$(crop_max 30 22 0 0)" -lt 200 ] || fail "a frame counter is drawn on the player's start screen"
  [ "$(crop_max 192 144 816 416 mean)" -lt 30 ] || fail "something bright is drawn where the showcase's video plays"

  if in_rows showcase; then
    # --- the showcase opens from the main menu's button, once there is a player to greet.
    click 512 167
    python3 "$here/fake_input.py" type Anna
    click 512 231
    wait_log "player Anna created" 120
    wait_log "main menu on screen" 120
    # The menu alone has the game's title above it.
    x_try import -window root "$work/screen.png"
    [ "$(crop_max 400 30 312 30)" -ge 240 ] || fail "the game's title is not drawn over the menu"
    click 512 396
    wait_log "showcase on screen" 120
    # Each of its moving parts is looked for until it shows (a loaded machine draws slowly): a part of the screen at
    # least as bright as $1, bright_at <least> <crop_max arguments...>.
    bright_at() {
      x_try import -window root "$work/screen.png"
      seen=$(crop_max "${@:2}")
      [ "$seen" -ge "$1" ]
    }
    # The frame counter: white digits at the design area's top left corner.
    wait_until "the frame counter at the top left of the showcase" bright_at 200 30 22 0 0
    # The orbit clip at the right: its ball and square against the showcase's dark ground (the ground is near black and
    # the windows open over the showcase dim it all).
    wait_until "the orbit clip" bright_at 60 200 150 818 206
    # The sparks clip above it: warm particles below its text object, whose box is blue.
    wait_until "particles in the sparks clip" bright_at 60 160 140 846 70 maxima.r
    [ "$(crop_max 16 8 888 32 mean.b)" -ge 50 ] || fail "the sparks clip's text box is not drawn"

    # --- the demo's video plays in the bottom right corner of the design area (192 x 144 at 816, 416): drawn, and its
    # picture changes from one look to the next, a moment later.
    video_region() {
      x_try import -window root "$work/screen.png"
      convert "$work/screen.png" -crop 192x144+$((wx + 816))+$((wy + 416)) +repage "$work/video.rgb"
    }
    video_playing() {
      video_region && cp "$work/video.rgb" "$work/video-before.rgb"
      sleep 0.2
      video_region
      seen="mean $(convert -size 192x144 -depth 8 "$work/video.rgb" -format "%[fx:int(255*mean)]" info:)"
      [ "${seen#mean }" -ge 30 ] && ! cmp -s "$work/video.rgb" "$work/video-before.rgb"
    }
    wait_until "the demo's video playing in the bottom right corner" video_playing

    # --- the showcase's options panel opens from its menu's "Options" only: unasked it would take the menu's clicks.
    ! grep -q "showcase options opened" "$log" || fail "the showcase's options panel opened unasked"
    click 131 235
    wait_log "showcase options on screen" 120

    # --- the wheel turned over every part of the design area (the options window's list and its scroll bar among
    # them): the sample's scripts answer every action without a Lua error (checked in the log below).
    python3 "$here/wheel_sweep.py" "$wx" "$wy" $((wx + 1023)) $((wy + 575)) 32 ||
      fail "the wheel could not be turned"

    # --- the showcase closes with its menu's "Back" (once its options panel is done) and takes its frame counter along.
    click 467 380
    wait_log "showcase options done" 60
    # The menu takes the click once the panel's closing has played out, which the game says.
    wait_log "showcase on screen" 120 2
    click 131 323
    wait_log "showcase closed" 60
    wait_log "main menu on screen" 120 2
    x_try import -window root "$work/screen.png"
    [ "$(crop_max 30 22 0 0)" -lt 200 ] || fail "the frame counter stayed after the showcase closed"
  fi

  # --- a close request shuts the game down once and ends it with 0.
  close_game
  for line in "app init complete" "properties/constants.xml" "loading complete" "CApp::Init(): Bind lua" \
              "CApp::Init(): saves enabled" "CApp::Init(): load script main.lua and run it" \
              'start screen "menu_screen": 1 widgets' "Clips loaded" "Particles compiled: 3" \
              "loading window: 1 logos"; do
    grep -q "$line" "$log" || fail "the log lacks '$line': $(cat "$log")"
  done
  # What only a row's own steps make: the second instance's request, and the showcase's script-driven clip.
  ! in_rows start || grep -q "another instance asked this one to come to the front" "$log" ||
    fail "the second instance's request is not in the log: $(cat "$log")"
  ! in_rows showcase || grep -q "\]\[demo\]\[1\]: script clip demo_pulse, period 1000 ms$" "$log" ||
    fail "the demo's script-driven clip did not load: $(cat "$log")"
  # The log is the running copy's alone: its start and its shutdown, once.
  for line in 'log created' 'app created' 'shutdown\.\.\.' 'shutdown complete\.\.\.'; do
    [ "$(grep -c "$line" "$log")" = 1 ] || fail "'$line' is not logged once: $(grep "$line" "$log")"
  done
  # The scripts ran: "ShoudDisableSaves" of init.lua answered, "Init" of main.lua printed, and no script error.
  grep -q "demo: Init called, application bound, Lua 5.1" "$said" ||
    fail "the script function Init did not run: $(cat "$said")"
  # ... through the game's own bindings: standard and fixed-capacity strings, vectors and rectangles.
  grep -q 'demo: title_label = "kx demo — hidden objects" at 312,40 400x60$' "$said" ||
    fail "the demo's title line is missing: $(cat "$said")"
  ! grep -q "Lua Error" "$log" || fail "the sample's scripts reported an error: $(cat "$log")"
  # An ordinary close is no fault: the script calls it refuses (the frame's ManageThreads, a window's DoUpdate) are not
  # warned about.
  ! grep -a '\]\[lua\]\[[23]\]: ' "$log" | grep -q . || fail "the close warned about scripts: $(grep -a '\]\[lua\]\[[23]\]: ' "$log")"
  # ... nor looked up a widget that is not there: every window it opened (the showcase among them) asks its marker.
  ! grep "GetWidget: no widget" "$log" || fail "the sample's scripts looked up missing widgets"
  # No sound card here: the game runs silent after one log line, and the script's calls return 0.
  [ "$(grep -c 'Cannot initialize audio subsystem' "$log")" = 1 ] || fail "the missing audio device is not logged once"
  grep -q "demo: settings of KxSamples KxDemo, debug level 2, platform 1, clock speed 2" "$said" ||
    fail "the demo did not read its settings through kx.core: $(cat "$said")"
  grep -q "demo: sound off, click 0" "$said" ||
    fail "the demo's sound calls did not answer as silent: $(cat "$said")"
  # After loading, "Run" prepares the music of "tracks_options" and starts it through the game's script tables.
  grep -q "CTrackManager: 2 track groups, fade time 2000 ms" "$log" || fail "the track groups were not loaded: $(cat "$log")"
  grep -q "demo: Run called, music group demo_music fading in, birds at index 0" "$said" ||
    fail "the script function Run did not start the music: $(cat "$said")"
  [ "$(grep -c "demo: Run called" "$said")" = 1 ] || fail "Run was not called exactly once: $(cat "$said")"
  # The game's frame resumes the script threads through "ManageThreads".
  grep -q "demo: script threads resumed for 30 frames" "$said" ||
    fail "the script threads were not resumed: $(cat "$said")"
  # The game's main menu over the start screen: a first start has no player, so the menu asked for one.
  grep -q "\[game\]\[1\]: main menu, no player yet" "$log" || fail "the main menu did not ask for a player: $(cat "$log")"
fi

if in_rows copies; then
  # --- a copy of the game whose main script does not compile: the error is logged, "Init" is missing, and the
  # game still completes its start-up and shuts down once.
  new_copy copy
  printf 'function Init(app)\n  print("never"\nend\n' > "$game/scripts/main.lua"
  # "--create-dumps" runs the whole start-up, scripts included, and then shuts down without waiting for input.
  status=0
  out=$work/copy.out run_copy --create-dumps || status=$?
  [ "$status" = 0 ] || fail "the copy with a broken script ended with $status"
  for line in "caption: Lua Error" "failed to load lua file: scripts/main.lua (LUA_ERRSYNTAX)" \
              "can't find function Init" "app init complete"; do
    grep -q "$line" "$log" || fail "the copy's log lacks '$line': $(cat "$log")"
  done
  ! grep -q "never" "$work/copy.out" || fail "the broken script ran"
  [ "$(grep -c 'shutdown complete\.\.\.' "$log")" = 1 ] || fail "the copy did not shut down once"
  # The dumps include the sound declarations: a 352-byte record for each sound of sounds.xml after the 8-byte header.
  sounds=$(grep -c '<sound id=' "$work/copy/properties/sounds.xml")
  [ "$(stat -c %s "$work/copy/properties/sounds.bindump")" = $((8 + 352 * sounds)) ] ||
    fail "sounds.bindump is missing or has the wrong size for $sounds sounds"
  # ... and the particle declarations: two 384-byte records after the 8-byte header.
  [ "$(stat -c %s "$work/copy/properties/particles.bindump")" = 1160 ] || fail "particles.bindump is missing or has the wrong size"

  # --- copies that cannot start: a "gui.xml" of random bytes, a start screen that is not declared, no
  # "scripts/main.lua". The player is told what failed (standard error here: boxes are off) and the game ends non-zero.
  for damage in gui start main; do
    new_copy broken
    case $damage in
      gui) head -c 4096 /dev/urandom > "$work/broken/properties/gui.xml"; expected='"properties/gui.xml" cannot be read' ;;
      start) sed -i 's/start_screen="[^"]*"/start_screen="no_such_window"/' "$work/broken/game.xml"
             expected='start screen "no_such_window" is not a window' ;;
      main) rm "$work/broken/scripts/main.lua"; expected='"scripts/main.lua" is missing' ;;
    esac
    status=0
    out=$work/broken.out run_copy || status=$?
    [ "$status" = 1 ] || fail "the copy with a broken $damage ended with $status"
    grep -q "$expected" "$work/broken.out" || fail "standard error does not say '$expected': $(cat "$work/broken.out")"
    grep -q "\[app\]\[3\]: .*$expected" "$log" || fail "the log does not say '$expected': $(cat "$log")"
  done

  # --- a copy of the game that keeps saves: the player's options and profiles are written at shut-down into an
  # owner-only "saves" folder, and a damaged "saves.xml" is kept aside at the next start.
  new_copy saving
  printf 'function ShoudDisableSaves()\n  return false\nend\n' > "$game/scripts/init.lua"
  saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves
  out=$work/saving.out run_copy --create-dumps || fail "the copy that keeps saves did not end with 0"
  grep -q "CApp::Init(): saves enabled" "$log" || fail "saves were not enabled: $(cat "$log")"
  [ "$(stat -c %a "$saves")" = 700 ] || fail "the saves folder is not owner-only"
  for file in options.xml saves.xml saves.xml.crc; do
    [ "$(stat -c %a "$saves/$file")" = 600 ] || fail "$file is missing or not owner-only"
  done
  grep -q '<Profiles current_profile_name="" current_profile_name="" ' "$saves/saves.xml" || fail "saves.xml: $(cat "$saves/saves.xml")"
  printf 'damage' >> "$saves/saves.xml"
  out=$work/saving.out run_copy --create-dumps || fail "the copy with damaged saves did not end with 0"
  ls "$saves" | grep -q '^saves\.xml\.corrupt-' || fail "the damaged saves.xml was not kept: $(ls "$saves")"
  grep -q "does not match" "$log" || fail "the damaged saves were not reported"
fi
echo "kxgame${KX_GAME_ROWS:+, the rows \"$KX_GAME_ROWS\" of}: version, start, window size, second instance, close, start-up scripts, sounds and saves all as expected"
