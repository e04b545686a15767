# The levels written from the reference pages alone, sourced by their tests after game_test.sh: a copy of such a
# level as its maker has it, the places its log gives and clicks at them, and the check that its log holds nothing
# for the maker to mend.

# page_level <data folder> <window title> <company/product> <log channel>: the level's game in $work/game (its XML
# and scripts, with the engine's calls of data/page_levels and the minimal game's program, pictures, font and
# sounds), its data folder $work/data, and what the helpers below read.
page_level() {
  need_display
  scratch
  private_runtime
  export XDG_DATA_HOME=$work/data
  mkdir -p "$XDG_DATA_HOME" "$work/game"
  game_title=$2 game_home=$3 level_channel=$4 log_match=-F
  local minimal
  minimal=$(dirname "$exe")/minimal
  [ -x "$minimal/kxgame" ] || fail "no minimal game beside $exe"
  cp "$minimal/kxgame" "$work/game/" && cp -r "$minimal/gfx" "$minimal/fonts" "$minimal/sounds" "$work/game/" &&
    cp -r "$here/data/page_levels/." "$here/data/$1/." "$work/game/" || fail "the level $1 could not be copied"
}

# A place the level's log gives ("<what> at x y", in the window's units).
place() { sed -n "s/^.*\[$level_channel\]\[1\]: $1 at \([0-9-]*\) \([0-9-]*\)$/\1 \2/p" "$log" | tail -n 1; }
# A click at x y of the game's window.
click() { python3 "$here/fake_input.py" click $((wx + $1)) $((wy + $2)); }
# A click at the place the log gives for $1.
click_at() {
  local x y
  read -r x y <<< "$(place "$1")"
  [ -n "$x" ] || fail "the level did not say where $1 is"
  click "$x" "$y"
}
# The stamp of the first log line holding $1, in milliseconds since the start.
stamp() {
  grep -a -m 1 -F -- "$1" "$log" | sed -n 's/^\[\([0-9]*\):\([0-9]*\):\([0-9]*\):\([0-9]*\)\].*/\1 \2 \3 \4/p' |
    awk '{ print ((($1 * 60 + $2) * 60 + $3) * 1000 + $4) }'
}
# The game's time a level's line gives of itself ("... (game time <ms> ms)"), in milliseconds.
game_time() { sed -n 's/.*(game time \(-\?[0-9]*\) ms)$/\1/p' <<< "$1"; }
# Nothing for the maker to mend in the log: no warning or error but the machine's (no sound device); $1 names the run.
no_warnings() {
  ! grep -a '\]\[[23]\]: ' "$log" | grep -v '\]\[sound\]\[' | grep -q . ||
    fail "warnings or errors in the $1: $(grep -a '\]\[[23]\]: ' "$log")"
}
# The end of a first play: the level's Stop() ends the game with 0, no click missed, nothing for the maker to mend.
# Then the game started again, whose level finds its end in the progress it reads back and stops at once.
first_play_ends() {
  wait_game_end "the level's Stop() did not end the game"
  [ "$status" = 0 ] || fail "the game ended with $status"
  ! grep -q "missed at" "$log" || fail "a click found nothing: $(grep "missed at" "$log")"
  no_warnings "first start"
}
start_again() {
  start_copy "$work/game"
  wait_log "[$level_channel][1]: level complete before" 300
  wait_game_end "the level's Stop() did not end the game started again"
  [ "$status" = 0 ] || fail "the game started again ended with $status"
}
