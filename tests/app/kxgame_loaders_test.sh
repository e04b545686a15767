#!/usr/bin/env bash
# A maker's files as the maker wrote and saved them, each found, read and named where it is read: copies of the
# minimal game with one kind of file each.
#   kxgame_loaders_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
game_test_frame minimal
game=$work/game

# A copy whose level starts from its Run, so that what the level reads and draws is reached without input.
level_copy() {
  copy_game "$game"
  cd "$game"
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
}
said_once() { # the exact line, said once in the log
  [ "$(grep -cF -- "$1" "$log")" = 1 ] || fail "said $(grep -cF -- "$1" "$log") times: $1"
}

# Files saved as tools save them: a picture in JPEG under its ".png" name, sounds named in another case than on disk
# (one of them as on disk, which a look-up of the name lower-cased missed), a picture cut short after its header,
# no strings.xml at all. The level opens and plays each picture and sound it can.
row="files as saved"
level_copy
convert gfx/coin.png -quality 95 jpg:gfx/coin.png
[ "$(head -c 3 gfx/coin.png | od -An -tx1 | tr -d ' ')" = ffd8ff ] || fail "the coin is not JPEG data"
mv sounds/found.ogg sounds/Found.ogg
sed -i 's|file="sounds/found.ogg"|file="sounds/Found.ogg"|; s|file="sounds/click.ogg"|file="Sounds/Click.ogg"|' \
  properties/sounds.xml
sed -i 's|^  Log("level "|  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2) Log("level "|' \
  scripts/game_engine/quest.lua
grep -qF 'Play("found"' scripts/game_engine/quest.lua || fail "the level plays no sound"
head -c 60 gfx/cup.png > cut && mv cut gfx/cup.png
rm properties/strings.xml
# quest.xml saved as Latin-1 under its utf-8 declaration: the scene's script holds "crème brûlée" in quotes, and the
# quote after the last letter must stay the script's.
python3 - <<'PY'
path = "properties/quest.xml"
text = open(path, encoding="utf-8").read()
old = 'script="quest.ShowScene(_current_scene)"'
assert old in text
text = text.replace(old, 'script="quest.ShowScene(_current_scene) quest.note = &quot;crème brûlée&quot;"', 1)
open(path, "wb").write(text.encode("latin-1"))
PY
start_game "$game"
wait_window
wait_log "opened with scene"
wait_log "Cannot load surface data with imagelib"
close_game
said_once '[imagelib][2]: gfx/coin.png holds JPEG data under a PNG name: it is read as JPEG'
! grep -qF 'coin.png" cannot be read' "$log" || fail "the JPEG coin was refused: $(grep -F coin "$log")"
! grep -qF 'image "coin" cannot be shown' "$log" || fail "the JPEG coin was not shown: $(grep -F coin "$log")"
said_once '[sound][2]: the file "Sounds/Click.ogg" is not there under that name: "sounds/click.ogg" is played in its place (names are matched exactly: write it as on disk)'
! grep -qF 'not there under that name: "sounds/Found.ogg"' "$log" || fail "the sound named as on disk was said"
! grep -qF 'sound "found" of properties/sounds.xml cannot play' "$log" ||
  fail "the sound named as on disk was refused: $(grep -F found "$log")"
said_once '[texman][3]: Cannot load surface data with imagelib: "gfx/cup.png" (properties/resources.xml, line 20: image "cup"): its pixels cannot be read (the file is cut short or damaged); it is drawn empty'
said_once '[StringTable][3]: Failed to load StringTable data: no properties/strings.xml'
said_once 'ParseXml: properties/quest.xml:7:'
grep -qF 'properties/quest.xml:7:' "$log" && grep -F 'properties/quest.xml:7:' "$log" | grep -qF 'the file is not UTF-8 (its bytes look like ISO-8859-1)' ||
  fail "the Latin-1 quest.xml is not named with its encoding: $(grep -F ParseXml "$log")"
! grep -qiE 'unfinished string|quote inside an attribute' "$log" || fail "a letter took the quote after it: $(grep -iE 'unfinished|quote' "$log")"
cd "$work"
echo "ok: $row"

# strings.xml with a slip on each of 60,000 lines: the game starts, and the log says up to its share of them and how
# many it left out (the time the reading takes, linear in the file, is the unit test's).
row="a slip on every line"
level_copy
python3 - <<'PY'
path = "properties/strings.xml"
text = open(path, encoding="utf-8").read()
slips = "".join('  <string id="%da">slip %d</string>\n' % (900000 + i, i) for i in range(60000))
open(path, "w", encoding="utf-8").write(text.replace("</strings>", slips + "</strings>", 1))
PY
start_game "$game"
wait_window
wait_log "opened with scene"
close_game
size=$(stat -c %s "$log")
[ "$size" -lt 1048576 ] || fail "the log holds $size bytes"
grep -qF '<string id="900000a">: the id is not a whole number: it is read as 900000' "$log" || fail "the first slip is not said"
grep -qE '\[log\]\[2\]: left out [0-9]+ lines logged before the log opened' "$log" || fail "the log does not say what it left out"
cd "$work"
echo "ok: $row"

# An empty quest.xml is a file that cannot be read: the start stops, as for one that is not well-formed.
row="empty quest.xml"
level_copy
: > properties/quest.xml
start_game "$game"
wait_game_end "a game with an empty quest.xml did not end"
[ "$status" = 1 ] || fail "a game with an empty quest.xml ended with $status"
said_once '[app][3]: The game cannot start: its levels in "properties/quest.xml" cannot be read (the file is empty).'
! grep -qF 'the game has no levels' "$log" || fail "the empty quest.xml was taken for a missing one"
cd "$work"
echo "ok: $row"
echo "kxgame loaders: each file found, read and named where it is read"
