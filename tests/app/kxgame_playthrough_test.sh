#!/usr/bin/env bash
# The sample game played from start to finish: the input recorded by tools/record-garden-playthrough.sh
# ("data/garden.replay") is played back by "kxgame playback" into a fresh copy under a window manager (openbox),
# on a quiet machine and with every processor this test may use kept busy (KX_PLAYTHROUGH_RUNS picks the runs).
# During the level the focus goes to another window and back twice: the level hears of it and neither a box nor a
# script error comes of it. A miss leaves its red mark and a find its golden effect on the screen (looked for in
# screenshots while they play); the puzzle is left for the menu by Escape and taken up again by Continue with its
# tiles as they were. Each run must reach the same end: the record table holds the score the level complete
# window gave, the saves say the level is complete, no script error; and four screenshots (the garden, the shed's
# close-up, the mini-game, the record table), each taken once the game's log says that screen has settled, match the
# committed references within a tolerance.
# With KX_UPDATE_REFERENCES=1 the quiet run's screenshots become the references instead.
#   kxgame_playthrough_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$2
. "$here/game_test.sh"
game_test_frame demo
cp "$here/data/garden.replay" "$work/game/"
start_window_manager
busy+=("$wm_pid")

# Root-mean-square difference of two pictures, 0 (same) to 1. compare ends with 1 when they differ at all (the
# tolerance below decides), with 2 when it could not compare them.
difference() {
  local said status=0
  said=$(compare -metric RMSE "$1" "$2" null: 2>&1) || status=$?
  [ "$status" -le 1 ] || fail "compare could not compare $1 with $2: $said"
  echo "$said" | sed 's/.*(\(.*\))/\1/'
}

check_shot() {
  local name=$1 file=$work/$run-$1.png
  shift
  shot "$file" "$@"
  if [ -n "${KX_UPDATE_REFERENCES:-}" ] && [ "$run" = quiet ]; then
    cp "$file" "$here/data/garden-$name.png"
    return
  fi
  local d
  d=$(difference "$file" "$here/data/garden-$name.png")
  echo "$run run, checkpoint $name: difference $d"
  # Text drawn from another second of play time or a particle more or less stays well below this.
  awk -v d="$d" 'BEGIN { exit !(d < 0.06) }' || {
    cp "$file" "/tmp/garden-$name-$run.png" 2>/dev/null || true
    fail "the $name screen differs from its reference by $d (kept as /tmp/garden-$name-$run.png)"
  }
}

# The focus to another window and back ($1: the how-many-th time), as a player switching programs does: the level
# hears both changes, and no box (each would be logged with its caption) and no script error comes of them.
switch_away_and_back() {
  python3 "$here/switch_focus.py" "$window_id" 1 || fail "the focus could not be switched ($1)"
  wait_log "the game lost the focus" 120 "$1"
  wait_log "the game has the focus again" 120 "$1"
  ! grep -q "caption: " "$log" || fail "a box came up: $(grep -A1 'caption: ' "$log" | head -4)"
  ! grep -q "Lua Error\|script error" "$log" || fail "a script error: $(grep -A1 'Lua Error\|script error' "$log" | head -4)"
}

# The mini-game's window as it came back, its Menu button above the tiles.
puzzle_shot="340 404 342 86"

# Looks at the garden while an effect plays: screenshots of the scene until one shows at least 20 pixels of the
# effect's colour (red for a miss, gold for a find) that the garden as it opened has not there; a find's near a point
# the log gave for it ("find effect at x,y", in the window's design coordinates), a miss's where the recording clicks
# the sky (the look starts before the misses: their marks are short). Fails once the log has said <until> with no effect seen.
#   look_for_effect red|gold <until> <failure>
look_for_effect() {
  local kind=$1 file=$work/$run-$1.png looks=0
  while :; do
    local over="" best=0 n point
    grep -q "$2" "$log" && over=yes
    shot "$file" $checkpoint_garden
    looks=$((looks + 1))
    if [ "$kind" = red ]; then
      # The recording's misses are on the sky, at (200, 100) to (320, 100) of the scene.
      best=$(python3 "$here/effect_pixels.py" red "$file" "$work/$run-garden.png" 260 100 70)
    else
      for point in $(grep -oE "find effect at [0-9]+,[0-9]+" "$log" | sed 's/.* //' | sort -u); do
        n=$(python3 "$here/effect_pixels.py" gold "$file" "$work/$run-garden.png" $((${point%,*} - 64)) $((${point#*,} - 55)) 40)
        [ "$n" -gt "$best" ] && best=$n
      done
    fi
    if [ "$best" -ge 20 ]; then
      echo "$run run: $kind effect seen ($best pixels, look $looks)"
      [ -n "${KX_UPDATE_REFERENCES:-}" ] && [ "$run" = quiet ] && [ "$kind" = gold ] && cp "$file" "$here/../../docs/find-effect.png"
      return 0
    fi
    if [ -n "$over" ]; then
      # The busy run's screenshots come seconds apart, longer than an effect lasts: only the quiet run must catch one.
      [ "$run" = quiet ] || { echo "$run run: no $kind effect caught in $looks looks"; return 0; }
      fail "$3 ($looks looks, the last with $best pixels of it)"
    fi
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its $kind effect was seen"
  done
}

play() {
  run=$1
  export XDG_DATA_HOME=$work/data-$run
  rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
  start_copy "$work/game" playback garden.replay
  # Each checkpoint is looked at once the game's log says its screen has settled (its window's effects over); the
  # recording rests there for seconds.
  wait_log "player Anna created"
  wait_log "scene garden shown, 0 of 10"
  wait_log "scene garden on screen"
  check_shot garden $checkpoint_garden
  # The garden as it opened is the ground the effects are told from.
  # (A miss's red mark, 3 seconds long, is looked for in the same way with "look_for_effect red": a loaded machine
  # took 10 seconds a look, longer than the recording's three marks last together.)
  # The looks start at the first find: the recording's three quick misses come before it, and a screenshot holds
  # the X server (and with it the game's frames) long enough on a loaded machine to pull the misses apart.
  wait_log "find effect at" 300
  look_for_effect gold "found gem" "a find showed no effect"
  switch_away_and_back 1
  wait_log "the shed is open"
  wait_log "shed on screen"
  check_shot shed $checkpoint_shed
  switch_away_and_back 2
  # Escape leaves the puzzle for the menu, Continue brings it back with its tiles where they were.
  wait_log "puzzle left, tiles"
  local left
  left=$(grep -oE "puzzle left, tiles [1-8_ ]+" "$log" | tail -1)
  wait_log "puzzle kept, tiles"
  [ "${left#puzzle left, }" = "$(grep -oE "puzzle kept, tiles [1-8_ ]+" "$log" | tail -1 | sed 's/^puzzle kept, //')" ] ||
    fail "the puzzle came back otherwise than it was left ($left; $(grep -oE "puzzle kept, tiles [1-8_ ]+" "$log"))"
  wait_log "puzzle on screen" 180 2
  check_shot puzzle $puzzle_shot
  wait_log "records on screen" 300
  check_shot records $checkpoint_records
  close_game

  # The end state: every object found, the score in the record table, the level complete in the saves.
  grep -q "found candle (10 of 10)" "$log" || fail "not every object was found"
  local line score
  line=$(grep -oE "level complete in [0-9]+ s with [0-9]+ hints, score [0-9]+" "$log") || fail "no level complete window"
  score=${line##* }
  grep -qE "\[game\]\[1\]: record 1 Anna $score$" "$log" || fail "the record table does not hold Anna's $score"
  local saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves/saves.xml
  grep -q '<var name="garden_state" value="2" />' "$saves" || fail "the saves do not say the level is complete"
  grep -q "<var name=\"garden_best\" value=\"$score\" />" "$saves" || fail "the saves do not keep the best score $score"
  grep -q "the cursor is locked" "$log" || fail "three quick misses did not lock the cursor"
  grep -q "hint shows" "$log" || fail "the hint was not used"
  grep -qE "puzzle solved in [0-9]+ moves" "$log" || fail "the mini-game was not solved"
  grep -q "puzzle picture whole" "$log" || fail "the solved puzzle did not show its whole picture"
  ! grep -q "Lua Error" "$log" || fail "a script reported an error"
  ! grep -q "caption: " "$log" || fail "a box came up: $(grep -A1 'caption: ' "$log" | head -4)"
  echo "$run run: $line"
}

# The runs to play (KX_PLAYTHROUGH_RUNS, both by default): ctest declares them as tests of their own, so that the quiet
# run plays beside other tests and the busy one has the processors it was given to itself.
for run in ${KX_PLAYTHROUGH_RUNS:-quiet busy}; do
  case $run in
    quiet) ;;
    # Playback keeps its times with every processor busy: the game must still end in the same place. Only the
    # processors this test was given (its affinity mask), one loop pinned to each.
    busy)
      for cpu in $(python3 -c 'import os; print(" ".join(map(str, sorted(os.sched_getaffinity(0)))))'); do
        taskset -c "$cpu" bash -c 'while :; do :; done' &
        busy+=($!)
      done
      ;;
    *) fail "unknown run $run (quiet or busy)" ;;
  esac
  play "$run"
done
echo "play-through: the same end state and screens as the references (${KX_PLAYTHROUGH_RUNS:-quiet busy})"
