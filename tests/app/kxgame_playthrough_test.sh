#!/usr/bin/env bash
# The sample game played from start to finish: the input recorded by tools/record-garden-playthrough.sh
# ("data/garden.replay") is played back by "kxgame playback" into a fresh copy, once on a quiet machine and once
# with every processor kept busy. Each run must reach the same end: the record table holds the score the level
# complete window gave, the saves say the level is complete, no script error; and four screenshots (the garden, the
# shed's close-up, the mini-game, the record table) match the committed references within a tolerance.
# With KX_UPDATE_REFERENCES=1 the quiet run's screenshots become the references instead.
#   kxgame_playthrough_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$2
. "$here/game_test.sh"
cp "$here/data/garden.replay" "$work/game/"

# Root-mean-square difference of two pictures, 0 (same) to 1.
difference() { compare -metric RMSE "$1" "$2" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }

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

play() {
  run=$1
  export XDG_DATA_HOME=$work/data-$run
  rm -rf "$XDG_DATA_HOME" && mkdir -p "$XDG_DATA_HOME"
  start_copy "$work/game" playback garden.replay
  # Each checkpoint is looked at a moment after the game's log reaches it: the recording rests there for seconds.
  wait_log "player Anna created"
  wait_log "scene garden shown, 0 of 10"
  sleep 1.5
  check_shot garden $checkpoint_garden
  wait_log "the shed is open"
  sleep 1.5
  check_shot shed $checkpoint_shed
  wait_log "puzzle shown"
  sleep 1.5
  check_shot puzzle $checkpoint_puzzle
  wait_log "records shown" 300
  sleep 1.5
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
  grep -q "puzzle solved in 3 moves" "$log" || fail "the mini-game was not solved"
  ! grep -q "Lua Error" "$log" || fail "a script reported an error"
  echo "$run run: $line"
}

play quiet
# The sanitizer build plays once: the busy run checks timing, which the release build checks as well.
if [ -n "${KX_PLAYTHROUGH_QUIET_ONLY:-}" ]; then
  echo "play-through: the end state and screens reached (quiet run only)"
  exit 0
fi
# The same input with every processor busy: playback keeps its times, the game must still end in the same place.
for _ in $(seq "$(nproc)"); do
  (while :; do :; done) &
  busy+=($!)
done
play busy
echo "play-through: the same end state and screens on a quiet and on a busy machine"
