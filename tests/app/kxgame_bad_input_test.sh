#!/usr/bin/env bash
# The game executable on input a player's disk or a modder breaks: a damaged "game.pack" is logged once the log
# exists; a game whose "game.xml" is missing, unreadable or gives no company or product does not start, ends with 1
# and leaves the data home (another program's files there) untouched; a property file over the size limit is refused with a message.
#   kxgame_bad_input_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
need_display
scratch
private_runtime
# The whole start-up and the image writing, which ends without input.
start() { run_copy --create-dumps || fail "the start ended with $?"; }

# --- a damaged archive: the refusal reaches the log, and the game runs from its folder.
new_copy pack
head -c 64 /dev/urandom > "$game/game.pack"
start
grep -q "game.pack is invalid" "$log" || fail "the damaged game.pack is not in the log: $(head -n 20 "$log")"
grep -q "CApp::Init(): done" "$log" || fail "the game did not start from its folder"

# --- no company or no product, no "game.xml" or one too deep to read: nothing is written into the data home, the
# game does not start and ends with 1.
for settings in 'company="KxSamples" product=""' 'company="" product="KxDemo"' '' missing deep; do
  new_copy "nameless"
  case $settings in
    missing) rm "$game/game.xml" ;;
    deep) python3 -c 'import sys; n = 200000; sys.stdout.write("<a>" * n + "</a>" * n)' > "$game/game.xml" ;;
    *) sed -i "s/company=\"KxSamples\" product=\"KxDemo\"/$settings/" "$game/game.xml" ;;
  esac
  mkdir -p "$XDG_DATA_HOME/saves"
  printf 'another program\n' > "$XDG_DATA_HOME/log.kxlog"
  printf 'another program\n' > "$XDG_DATA_HOME/saves/options.xml"
  status=0
  run_copy --create-dumps || status=$?
  [ "$status" = 1 ] || fail "[$settings] the refused start ended with $status, expected 1"
  grep -q "cannot start" "$work/out.txt" || fail "[$settings] the player was not told: $(head -c 2000 "$work/out.txt")"
  for file in log.kxlog saves/options.xml; do
    [ "$(cat "$XDG_DATA_HOME/$file")" = "another program" ] || fail "[$settings] $file in the data home was changed"
  done
  [ "$(find "$XDG_DATA_HOME" -mindepth 1 | wc -l)" = 3 ] || fail "[$settings] the nameless game wrote: $(find "$XDG_DATA_HOME")"
  rm -rf "$game" "$XDG_DATA_HOME"
done

# --- a property file over the limit: refused with a message; without its screens the game says it cannot start
# and ends with 1.
new_copy huge
{ printf '<?xml version="1.0" encoding="utf-8"?>\n<gui><!--'; head -c $((65 << 20)) /dev/zero | tr '\0' 'x'; printf -- '-->\n</gui>\n'; } > "$game/properties/gui.xml"
status=0
run_copy --create-dumps || status=$?
[ "$status" = 1 ] || fail "the start without its screens ended with $status, expected 1"
grep -q "cannot start" "$work/out.txt" || fail "the player was not told: $(cat "$work/out.txt")"
grep -q 'The game cannot start: its screens in "properties/gui.xml" cannot be read ([0-9]* bytes, over the 64 MB a property file may have)' "$log" ||
  fail "the oversize gui.xml was not refused: $(grep -i 'gui.xml' "$log" | head -5)"
# --- scripts that fill their memory and keep it: said once, the player's data written, the game ends with 1. The
# script time limit is off, so that the memory limit is the one the loop meets however slowly the machine fills it.
new_copy memory
sed -i 's/lua_memory="20"/lua_memory="20" lua_time_limit="0"/' "$game/game.xml"
grep -q 'lua_time_limit="0"' "$game/game.xml" || fail "the copy's time limit could not be switched off"
printf '\nfunction Run()\n  hog = {}\n  while true do hog[#hog + 1] = ("x"):rep(4000) .. #hog end\nend\n' \
  >> "$game/scripts/main.lua"
status=0
run_copy || status=$?
[ "$status" = 1 ] || fail "the game whose scripts filled their memory ended with $status, expected 1"
[ "$(grep -c "\[lua\]\[[0-9]\]: not enough memory" "$log")" = 1 ] ||
  fail "the full memory was not said once: $(grep -i memory "$log")"
grep -q "the game saves and ends" "$log" || fail "the end was not said: $(tail -n 20 "$log")"
[ -s "$XDG_DATA_HOME/KxSamples/KxDemo/saves/options.xml" ] || fail "the options were not written at the end"
grep -q "PANIC" "$work/out.txt" && fail "Lua's panic handler ran"

# --- the C function below Init called, as a script that takes it off the stack calls it: a script error with its
# line, and the game goes on to its end.
new_copy below_init
lines=$(wc -l < "$game/scripts/main.lua")
printf '\nlocal init = Init\nfunction Init(app)\n  local info = debug.getinfo(2, "f")\n  info.func()\n  init(app)\nend\n' \
  >> "$game/scripts/main.lua"
status=0
run_copy --create-dumps || status=$?
[ "$status" = 0 ] || fail "the game whose Init called the function below it ended with $status: $(tail -n 20 "$work/out.txt")"
grep -qF "main.lua\"]:$((lines + 5)): attempt to call field 'func' (a nil value)" "$log" ||
  fail "the call was not a script error with its line: $(grep -A3 'main.lua' "$log" | head -20)"
grep -q "loading window" "$log" || fail "the game did not go on: $(tail -n 20 "$log")"

echo "kxgame bad input: damaged pack logged, nameless game refused, oversize property file refused, full script" \
  "memory ends the game cleanly, the function below Init a script error"
