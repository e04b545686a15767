#!/usr/bin/env bash
# The sample game played from start to finish: the input recorded by tools/record-garden-playthrough.sh
# ("data/garden.replay") is played back by "kxgame playback" into a fresh copy under a window manager (openbox),
# on a quiet machine and with every processor this test may use kept busy (KX_PLAYTHROUGH_RUNS picks the runs).
# During the level the focus goes to another window and back twice: the level hears of it and neither a box nor a
# script error comes of it. A miss leaves its red mark and a find its golden effect on the screen; the puzzle is left
# for the menu by Escape and taken up again by Continue with its tiles as they were. Each run must reach the same
# end: the record table holds the score the level complete window gave, the saves say the level is complete, no
# script error; and four screenshots (the garden, the shed's close-up, the mini-game, the record table), each taken
# once the game's log says that screen has settled, match the committed references within a tolerance. The game
# holds at each screenshot's line until the test has looked (KX_HOLD_AT): a loaded machine takes seconds over one,
# and the playback's clock, which stands still while the game is held, would have moved on.
# With KX_UPDATE_REFERENCES=1 the quiet run's screenshots become the references instead.
#   kxgame_playthrough_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
cp "$here/data/garden.replay" "$work/game/"
start_window_manager
busy+=("$wm_pid")
# The lines the game holds at until the test has looked (play's looks); with new references, also the line of a
# find's opened ring, whose picture the README shows.
KX_HOLD_AT="scene garden on screen|nothing at|find effect at|shed on screen|puzzle on screen|records on screen"
[ -z "${KX_UPDATE_REFERENCES:-}" ] || KX_HOLD_AT+="|find effect grown at"
export KX_HOLD_AT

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
    cp "$file" "$work/garden-$name-$run.png" 2>/dev/null || true
    fail "the $name screen differs from its reference by $d (kept as $work/garden-$name-$run.png)"
  }
}

# The focus to another window and back ($1: the how-many-th time), as a player switching programs does: the level
# hears both changes, and no box (each would be logged with its caption) and no script error comes of them.
switch_away_and_back() {
  python3 "$here/switch_focus.py" "$window_id" 1 || fail "the focus could not be switched ($1)"
  wait_log_past_holds "the game lost the focus" 120 "$1"
  wait_log_past_holds "the game has the focus again" 120 "$1"
  ! grep -q "caption: " "$log" || fail "a box came up: $(grep -A1 'caption: ' "$log" | head -4)"
  ! grep -q "Lua Error\|script error" "$log" || fail "a script error: $(grep -A1 'Lua Error\|script error' "$log" | head -4)"
}

# The mini-game's window as it came back, its Menu button above the tiles.
puzzle_shot="340 404 342 86"

# Looks at the garden while the game holds at the line of an effect's start ("nothing at x,y" for a miss, "find
# effect at x,y" for a find, in the window's design coordinates): the scene's screenshot must show at least 20
# pixels of the effect's colour (red for a miss's mark, gold for a find's ring, at its smallest under the pointer)
# near that point that the garden as it opens (its reference) has not there. Held, the frame is the one after the
# line however loaded the machine: at a later line of the effect a slow frame could have taken the ring most of its
# fade. The point is that of the last such line before the hold: a slow frame can take two clicks of the recording,
# and the second play of the effect moves it.
#   look_for_effect red|gold <failure>
look_for_effect() {
  local kind=$1 file=$work/$run-$1.png point n held text
  held=$(hold_line | cut -d: -f1)
  text=$(hold_text)
  point=$(head -n "${held:-0}" "$log" | grep -E "\]: $text [0-9]+,[0-9]+$" | tail -n 1 | grep -oE "[0-9]+,[0-9]+$") ||
    fail "the game is not held at an effect's point"
  shot "$file" $checkpoint_garden
  n=$(python3 "$here/effect_pixels.py" "$kind" "$file" "$here/data/garden-garden.png" $((${point%,*} - 64)) $((${point#*,} - 55)) 40)
  if [ "$n" -lt 20 ]; then
    cp "$file" "$work/garden-$kind-$run.png" 2> /dev/null || true
    fail "$2 at $point ($n pixels of it; kept as $work/garden-$kind-$run.png)"
  fi
  echo "$run run: $kind effect seen at $point ($n pixels)"
}
# What the test looks at while the game holds (garden_play.sh): each checkpoint at the line that says its screen
# has settled (its window's effects over), each effect at the line of its start. A look on a loaded machine takes
# seconds, after which the recording would have moved on.
look_garden() { check_shot garden $checkpoint_garden; }
look_miss() { look_for_effect red "a miss left no mark"; }
look_find() { look_for_effect gold "a find showed no effect"; }
look_shed() { check_shot shed $checkpoint_shed; }
look_puzzle() { check_shot puzzle $puzzle_shot; }
look_records() { check_shot records $checkpoint_records; }
# The README's picture of a find's effect, once its ring has opened.
picture_find() { shot "$here/../../docs/find-effect.png" $checkpoint_garden; }

play() {
  run=$1
  export XDG_DATA_HOME=$work/data-$run
  rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
  holds_let_go=0
  # The first of the recording's three quick misses on the sky, and its first find; the shed at its first opening.
  looks=(["scene garden on screen"]=look_garden ["nothing at"]=look_miss ["find effect at"]=look_find
    ["shed on screen"]=look_shed ["records on screen"]=look_records)
  if [ -n "${KX_UPDATE_REFERENCES:-}" ] && [ "$run" = quiet ]; then looks["find effect grown at"]=picture_find; fi
  start_copy "$work/game" playback garden.replay
  wait_log_past_holds "player Anna created"
  wait_log_past_holds "scene garden shown, 0 of 10"
  past_holds "the look at the first find" 300 looked "find effect at"
  switch_away_and_back 1
  wait_log_past_holds "the shed is open"
  past_holds "the look at the shed" 300 looked "shed on screen"
  switch_away_and_back 2
  # Escape leaves the puzzle for the menu, Continue brings it back with its tiles where they were; the puzzle is
  # looked at as it came back.
  wait_log_past_holds "puzzle left, tiles"
  local left
  left=$(grep -oE "puzzle left, tiles [1-8_ ]+" "$log" | tail -1)
  wait_log_past_holds "puzzle kept, tiles"
  [ "${left#puzzle left, }" = "$(grep -oE "puzzle kept, tiles [1-8_ ]+" "$log" | tail -1 | sed 's/^puzzle kept, //')" ] ||
    fail "the puzzle came back otherwise than it was left ($left; $(grep -oE "puzzle kept, tiles [1-8_ ]+" "$log"))"
  looks["puzzle on screen"]=look_puzzle
  past_holds "the looks at ${!looks[*]}" 300 all_looked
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
