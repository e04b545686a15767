#!/usr/bin/env bash
# Players' names as players type them: "Zoë Ångström", "Jean-Luc", "Mary Ann" and "O'Neil" are typed into the
# profile window by xdotool (letters the virtual display's keyboard lacks put on keys of their own, with their
# capitals on Shift, as a keyboard that has them does), each becomes a player, and all of them are in the saves and
# back at the next start. A name that is taken is refused on the line under the field, and typing clears the
# refusal; the list of players shows the current one when it opens.
#   kxgame_names_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame demo
command -v xdotool > /dev/null || fail "xdotool is not installed (tools/install-deps.sh installs it)"

# The profile window's places (design coordinates): the name field, "New player", the line under the field and the
# list of players; the main menu's "Players".
field="512 167" create="512 231" line="352 183 320 22" list="392 258 240 96" players="512 353"
grab() { x_try import -window root -crop "$3x$4+$((wx + $1))+$((wy + $2))" +repage "$work/part.png"; }
# Pixels of the part in the refusal's warm colour, and in the list's selection colour.
warm() { grab $line && convert "$work/part.png" -fx "r>0.85&&b<0.6&&r-b>0.3" -format "%[fx:int(mean*w*h)]" info:; }
selected() { grab $list && convert "$work/part.png" -fx "r>0.8&&g>0.65&&b<0.45" -format "%[fx:int(mean*w*h)]" info:; }
# Whether the screen shows what $1 counts at least ($2) or at most ($3) times.
counts() {
  seen="$1 counts $($1)"
  local n=${seen##* }
  { [ -n "$2" ] && [ "$n" -ge "$2" ]; } || { [ -n "$3" ] && [ "$n" -le "$3" ]; }
}

start_copy "$work/game"
names=("Zoë Ångström" "Jean-Luc" "Mary Ann" "O'Neil" "Anna")
python3 "$here/keymap.py" "${names[*]}"
windows=1
wait_log "players on screen"
for name in "${names[@]}"; do
  at $field
  xdotool type --delay 40 "$name"
  at $create
  wait_log "player $name created"
  wait_log "main menu on screen" 120 "$windows"
  windows=$((windows + 1))
  at $players
  wait_log "players on screen" 120 "$windows"
done

# The window open again: the current player, the fifth one made, is selected and in view although the list shows
# only four lines.
wait_until "the current player's line in view in the list" counts selected 20 ""
# A name that is taken: refused in words on the line under the field, in a warmer colour, which typing clears.
at $field
xdotool type --delay 40 "Jean-Luc"
at $create
wait_log "name \"Jean-Luc\" refused: That name is taken"
wait_until "the refusal under the name field" counts warm 20 ""
xdotool type "x"
wait_until "the refusal to go as the player types" counts warm "" 0
close_game

# All of them in the saves, as typed, and the last one the player at the next start.
saves=$XDG_DATA_HOME/KxSamples/KxDemo/saves/saves.xml
python3 - "$saves" "${names[@]}" << 'EOF' || fail "the saves do not hold every name: $(cat "$saves")"
# Read as text: the root element repeats an attribute, which an XML parser refuses.
import html
import re
import sys
text = open(sys.argv[1], encoding="utf-8").read()
values = {html.unescape(name) for name in re.findall(r'<profile name="([^"]*)"', text)}
missing = [name for name in sys.argv[2:] if name not in values]
sys.exit("missing: %s" % missing if missing else 0)
EOF
start_copy "$work/game"
wait_log "main menu, Anna"
close_game
echo "names: ${names[*]} typed, kept and back at the next start"
