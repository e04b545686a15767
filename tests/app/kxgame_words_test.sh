#!/usr/bin/env bash
# Every word of kxgame's command line, as the program's own table lists it ("kxgame --help"), run into a failure: the
# run ends with 1 and says, where the command was typed, what it could not do with the file and the system's reason.
# A word the table gains without a row here fails the test: each job must have a way to fail that is said.
#   kxgame_words_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
need_display
scratch
private_runtime
export KX_EXIT_AFTER_FIRST_FRAME=1
out=$work/out.txt

words=$(timeout 60 "$exe" --help | sed -n 's/^  \([^ :]*\).*: .*/\1/p')
for known in --help --version --create-dumps record; do
  grep -qxF -- "$known" <<< "$words" || fail "kxgame --help does not list $known: $("$exe" --help 2>&1 | head -n 12)"
done

# Runs the row's start (the game $game from $work/launch, or the command given) and checks it ended with 1 and said
# the text $1 (fixed) where the command was typed.
expect_failure() {
  local said=$1 status=0
  shift
  "$@" || status=$?
  [ "$status" = 1 ] || fail "ended with $status, expected 1"
  grep -qF -- "$said" "$out" || fail "did not say: $said"
}

for word in $words; do
  row=$word
  new_copy "copy-${word#--}"
  # A game at debug level 2 (the replay words need it), whose standard error goes to its file while it runs.
  sed -i 's/debug="1"/debug="2"/' "$game/game.xml"
  rm -rf "$work/launch" && mkdir -p "$work/launch"
  case $word in
    --help) expect_failure "kxgame --help: cannot write the list of words to the standard output (No space left on device)" \
      sh -c '"$1" --help > /dev/full 2> "$2"' sh "$game/kxgame" "$out" ;;
    --version)
      mkdir "$work/launch/version.txt"
      expect_failure "version.txt cannot be written in $work/launch (Is a directory)" env -u DISPLAY bash -c \
        'cd "$1" && exec "$2" --version > "$3" 2>&1' sh "$work/launch" "$game/kxgame" "$out" ;;
    --create-dumps)
      mkdir "$game/properties/quest.bindump"
      expect_failure 'the first: Cannot write file "properties/quest.bindump" (Is a directory)' run_copy "$word" ;;
    --dump-textures)
      mkdir "$game/properties/resources.bindump"
      expect_failure 'the first: Cannot write file "properties/resources.bindump" (Is a directory)' run_copy "$word" ;;
    record)
      expect_failure "kxgame record: the input recorded cannot be written to no-folder/input.replay (No such file or directory)" \
        bash -c 'cd "$1" && exec "$2" record no-folder/input.replay > "$3" 2>&1' sh "$game" "$game/kxgame" "$out"
      grep -qF "first frame presented" "$log" || fail "the game did not run: $(tail -n 5 "$log")" ;;
    playback)
      mkdir "$game/input.replay"
      expect_failure "kxgame playback: \"input.replay\" in the game's folder ($game) is a folder, not a replay file" \
        bash -c 'cd "$1" && exec "$2" playback input.replay > "$3" 2>&1' sh "$game" "$game/kxgame" "$out"
      grep -qF "kxgame playback: the job did not run" "$out" || fail "the end of the run does not say the job failed" ;;
    *) fail "the word $word of kxgame --help has no row here: give it one that makes it fail" ;;
  esac
  echo "ok: $word"
done
# A mistyped word is no job: named where the command was typed, rather than the game starting in its place unsaid
# (here without a display, so that the start ends by itself).
row="a word mistyped"
(cd "$work/launch" && env -u DISPLAY -u WAYLAND_DISPLAY "$game/kxgame" --create-dump > "$out" 2>&1) || true
grep -qF -- "kxgame: --create-dump is no word of the command line (kxgame --help lists them): it is ignored" "$out" ||
  fail "the mistyped word was not named: $(head -n 3 "$out")"
row=""
echo "kxgame words: each of $(wc -w <<< "$words") ended with 1 and said why; a mistyped one named"
