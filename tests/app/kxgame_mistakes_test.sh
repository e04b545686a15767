#!/usr/bin/env bash
# A game maker's mistakes, each named once in the log where it was made: one copy of the minimal game per mistake
# (the table below: the change that makes it, the exact line the log must hold once). Every copy starts the level
# from its Run, so that what the level's start checks is reached without input; a mistake in what a click runs is
# clicked once the level is open.
#   kxgame_mistakes_test.sh <path to kxgame> <folder of this script>   (KX_MISTAKE_ROW=<name> runs that row alone)
# KX_MISTAKE_ROWS=log runs the rows that check only the line the log has of a file the game reads as it always does
# (log_only below; the release pass plays them), KX_MISTAKE_ROWS=memory the others, which take the game down the paths
# of damaged or missing files and script errors whose memory the sanitizer pass checks; unset, every row.
set -euo pipefail
. "$2/game_test.sh"
game_test_frame minimal
game=$work/game

# The edits, run in the copy's folder.
replace() { # file, text, replacement (the text must be there)
  python3 - "$@" <<'PY'
import sys
path, old, new = sys.argv[1:4]
text = open(path, encoding="utf-8").read()
if old not in text:
    sys.exit("not in %s: %s" % (path, old))
open(path, "w", encoding="utf-8").write(text.replace(old, new, 1))
PY
}
make_dumps() {
  (out=dumps.out launch . timeout 240 ./kxgame --create-dumps) || fail "--create-dumps ended with $?"
  [ -s properties/quest.bindump ] || fail "--create-dumps wrote no quest.bindump"
}
stale_dump() { make_dumps; touch properties/quest.xml; }
damaged_dump() { make_dumps; { head -c 4 properties/quest.bindump; printf 'damaged'; } > cut && mv cut properties/quest.bindump; }
# The level the copy's Run asks for (the menu's own request stays).
unknown_level() { sed -i 's/^  qe.PlayLevel("room")$/  qe.PlayLevel("atic")/' scripts/main.lua; }
# The same among 500 levels, one of them a slip away.
unknown_among_many() {
  python3 -c '
path = "properties/quest.xml"
text = open(path, encoding="utf-8").read()
levels = "".join("  <level id=\"level_%d\"/>\n" % n for n in range(1, 500))
open(path, "w", encoding="utf-8").write(text.replace("</Quest>", levels + "</Quest>", 1))'
  sed -i 's/^  qe.PlayLevel("room")$/  qe.PlayLevel("levl_250")/' scripts/main.lua
}
# An element left open in the middle of a file: the start tag on that line loses its "/".
unclose() {
  sed -n "$2p" "$1" | grep -q '/>$' || fail "line $2 of $1 is not an empty element"
  sed -i "$2s|/>\$|>|" "$1"
}
# A sound played at the level's start, whose file is gone.
missing_sound_file() {
  rm sounds/found.ogg
  replace scripts/game_engine/quest.lua '  Log("level "' '  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2) Log("level "'
}
# The strings' image made, then the XML edited after it.
stale_strings() {
  make_dumps
  [ -s properties/strings.xml.bin_utf16le ] || fail "--create-dumps wrote no properties/strings.xml.bin_utf16le"
  touch -d '-1 minute' properties/strings.xml.bin_utf16le
}
# The coin's script, clicked: the scene (640 x 400) sits in the middle of the 1024 x 768 window above the find
# list (438 high in all), so its corner is at 192,165 of the window.
click_scene() { python3 "$here/fake_input.py" click $((wx + 192 + $1)) $((wy + 165 + $2)); }
click_coin() { click_scene 120 300; }

# Message boxes shown (each is logged with its caption; one that was not shown says "no box").
shown_boxes() { echo $(($(grep -c '\]\[message\]\[1\]: caption: ' "$log") - $(grep -c 'in this run: no box)$' "$log"))); }
# Several mistakes of quest.xml made in one copy, started once: each line after the third argument is in the log
# exactly once when the level has opened (its line the third), and no box was shown.
quest_mistakes() { # row, edit, the level's opening line, the lines said once
  row=$1
  in_this_run "$row" || return 0
  copy_game "$game"
  cd "$game"
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  $2
  start_game "$game"
  wait_window
  wait_log "$3"
  close_game
  local expected
  for expected in "${@:4}"; do
    [ "$(grep -cF -- "$expected" "$log")" = 1 ] || fail "said $(grep -cF -- "$expected" "$log") times: $expected"
  done
  [ "$(shown_boxes)" = 0 ] || fail "$(shown_boxes) boxes: $(grep -A1 'caption: ' "$log")"
  cd "$work"
  echo "ok: $row"
}
# The rows after which the game stays at its title: the level is refused.
stays_at_title() {
  case "$1" in "unknown level" | "unknown level among many" | "level script syntax" | "missing level script" | "missing level widget" | "missing scene widget" | \
    "level script a named pipe") return 0 ;; esac
  return 1
}
# The rows whose game does not start: it says why and ends with 1.
refused_start() {
  case "$1" in "unclosed gui element" | "missing gui.xml" | "broken quest XML" | "unclosed quest element" | "quest.xml too large" | \
    "quest values run together" | "gui.xml a named pipe" | "quest.xml a loop" | "init.lua a folder" | "init.lua a loop")
      return 0 ;; esac
  return 1
}

log_only() {
  case "$1" in
    "object attribute" | "object script attribute" | "scene attribute" | "widget attribute" | "window attribute" | \
      "template attribute" | "template attribute of a widget" | "unknown template" | "missing handler table" | \
      "missing entry point" | "stale dump" | "stale strings image" | "unknown sound" | "unknown widget id" | \
      "missing string" | "object larger than its scene" | "unknown widget element" | "missing start menu" | \
      "byte-order mark" | "quest document" | "quest XML slips" | "window before the fonts" | "label font scale" | \
      "font line height" | "sound volume" | "widget past the screen" | "level window at the start" | \
      "texts of strings.xml" | "strings.xml in UTF-16" | "silent mistakes" | "named where made" | \
      "paths written on Windows" | "named at their line" | "unknown level among many" | \
      "object without a size" | "backdrop that takes the clicks" | "every mistake at once") return 0 ;;
  esac
  return 1
}
in_this_run() { # row
  if [ -n "${KX_MISTAKE_ROW:-}" ]; then
    [ "$1" = "$KX_MISTAKE_ROW" ]
    return
  fi
  # A test of its own, which names it (app.kxgame_read_only_folder).
  [ "$1" != "read-only game folder" ] || return 1
  case "${KX_MISTAKE_ROWS:-}" in
    log) log_only "$1" ;;
    memory) ! log_only "$1" ;;
  esac
}

# name | edit | the line the log must hold exactly once | boxes shown (0 when empty) | a text naming the place,
# that the log must hold | what the player does once the level is open
rows=(
  'object attribute|replace properties/quest.xml image_id=\"cup\" image_idd=\"cup\"|[settings][2]: properties/quest.xml, line 11: <object id="cup">: unknown attribute "image_idd" (closest known: "image_id")'
  'object script attribute|replace properties/quest.xml "s1=\"quest.Find(self)\" offset=\"120" "sl=\"quest.Find(self)\" offset=\"120"|[settings][2]: properties/quest.xml, line 10: <object id="coin">: unknown attribute "sl" (closest known: "s1")'
  'scene attribute|replace properties/quest.xml "size=\"640 400\" offset" "sise=\"640 400\" offset"|[settings][2]: properties/quest.xml, line 7: <scene id="room">: unknown attribute "sise" (closest known: "size")'
  'widget attribute|replace properties/gui.xml "id=\"find2\" label_template" "id=\"find2\" label_templat"|[settings][2]: properties/gui.xml, line 28: <label_widget id="find2">: unknown attribute "label_templat" (closest known: "label_template")'
  'window attribute|replace properties/gui.xml lua_overload_table=\"Room\" lua_overload_tabel=\"Room\"|[settings][2]: properties/gui.xml, line 22: <window id="quest_window">: unknown attribute "lua_overload_tabel" (closest known: "lua_overload_table")'
  'template attribute|replace properties/guitemplates.xml justification=\"center\" justificaton=\"center\"|[settings][2]: properties/guitemplates.xml, line 7: <button_template id="button">: unknown attribute "justificaton" (closest known: "justification")'
  'missing handler table|replace properties/gui.xml lua_overload_table=\"Room\" lua_overload_table=\"Rooms\"|[gui][2]: properties/gui.xml, line 22: <window id="quest_window">: handler table "Rooms" (lua_overload_table) does not exist in Lua state "qe_level" when the window opens (closest: "Room")'
  'missing entry point|replace scripts/game_engine/quest.lua "function clear_cursor() end" ""|[quest][2]: level "room": scripts/game_engine/quest.lua does not define the entry points the engine calls: clear_cursor (they are called as soon as they are defined)'
  'bad object script|replace properties/quest.xml "s1=\"quest.Find(self)\" offset=\"320" "s1=\"quest.Find(self\" offset=\"320"|[quest][2]: properties/quest.xml, line 11: object "cup" (level "room", scene "room"): s1, line 1: '"')'"' expected near '"'<eof>'"''
  'missing image|rm gfx/feather.png|[quest][2]: level "room": image "feather" cannot be shown (not declared in properties/resources.xml, or its file did not load): used by the objects "feather" (scene "room") of properties/quest.xml'
  'undeclared image|replace properties/quest.xml image_id=\"coin\" image_id=\"coins\"|[quest][2]: level "room": image "coins" cannot be shown (not declared in properties/resources.xml, or its file did not load): used by the objects "coin" (scene "room") of properties/quest.xml|0|'
  'stale dump|stale_dump|[files][1]: properties/quest.bindump is older than properties/quest.xml: the XML is read instead ("--create-dumps" writes the image again)'
  'damaged dump|damaged_dump|[quest][1]: properties/quest.bindump rewritten from properties/quest.xml'
  'unknown level|unknown_level|[quest][2]: qe.PlayLevel: no level "atic" in properties/quest.xml; its levels: "room"||(called at scripts/main.lua:33)'
  'object without a size|replace properties/quest.xml " size=\"48 48\" color=\"-1\" image_id=\"cup\"" " color=\"-1\" image_id=\"cup\""|[quest][2]: properties/quest.xml, line 11: object "cup" (level "room", scene "room"): no size: it is drawn 0 by 0, never seen nor clicked (size="w h" gives the size it is drawn at)|0|'
  'backdrop that takes the clicks|replace properties/quest.xml "id=\"backdrop\" object_flags=\"1\"" "id=\"backdrop\""|[quest][2]: properties/quest.xml, line 9: object "backdrop" (level "room", scene "room"): it covers the whole scene (640x400), stands first in its list and takes clicks: every click on the scene lands on it, none on what is drawn over it (object_flags="1" takes it out of the clicks)|0|'
  'unknown level among many|unknown_among_many|[quest][2]: qe.PlayLevel: no level "levl_250" in properties/quest.xml; its levels: "room", "level_1", "level_2", "level_3", "level_4", "level_5", "level_6", "level_7" and 492 more (closest: "level_250") (called at scripts/main.lua:33)'
  'level script syntax|replace scripts/game_engine/quest.lua "function clear_cursor() end" "function clear_cursor() end end"|message: [string "scripts/game_engine/quest.lua"]:32: '"'<eof>'"' expected near '"'end'"'|1|[quest][3]: level "room" not opened: scripts/game_engine/quest.lua did not load'
  'misspelt method|replace scripts/game_engine/quest.lua scene.GetObjects scene.GetObjets|message: MetaOperatorIndex: error - unknown symbol GetObjets.|1|Called from scripts/game_engine/quest.lua:86.'
  'unknown widget id|replace scripts/game_engine/quest.lua SetLabel\(\"count\" SetLabel\(\"cuont\"|[gui][1]: GetWidget: no widget "cuont" in "quest_window" (closest id: "count") at scripts/game_engine/quest.lua:57|0|'
  'cast of nil|replace scripts/game_engine/quest.lua SetLabel\(\"count\" SetLabel\(\"cuont\"; replace scripts/game_engine/quest.lua "w and __cast(" "__cast("|message: LuaCast: the value to cast is nil, not an engine object.|1|Called from scripts/game_engine/quest.lua:58.'
  'missing Init|replace scripts/main.lua "function Init(app)" "function Iint(app)"|message: scripts/main.lua does not define the function Init(app), which every game requires|1|'
  'unknown sound|replace scripts/game_engine/quest.lua "  Log(\"level \"" "  kx.core.g_Application.GetAudioManager().Play(\"fuond\", -2, -2, -2, -2, -2) Log(\"level \""|[sound][2]: CAudioManager.Play: no sound "fuond" in properties/sounds.xml (closest: "found") at scripts/game_engine/quest.lua:80|0|'
  'template attribute of a widget|replace properties/gui.xml "id=\"quit\" button_template" "id=\"quit\" button_templat"|[settings][2]: properties/gui.xml, line 17: <button_widget id="quit">: unknown attribute "button_templat" (closest known: "button_template")|0|'
  'unknown template|replace properties/gui.xml "id=\"quit\" button_template=\"button\"" "id=\"quit\" button_template=\"buton\""|[gui][2]: properties/gui.xml, line 17: <button_widget id="quit"> in <window id="title_menu">: button_template "buton" not found (closest: "button"): the widget keeps its defaults|0|'
  'object larger than its scene|replace properties/quest.xml "size=\"640 400\" color" "size=\"700 400\" color"|[quest][2]: properties/quest.xml, line 9: object "backdrop" (level "room", scene "room") is 700x400, larger than its scene (640x400): only what lies inside the scene is drawn|0|'
  # A quest.xml that is not well-formed stops the start as a gui.xml does: played on, the levels after the fault
  # would be gone. End tags close by count: the element named is the one left open, not the root.
  'broken quest XML|replace properties/quest.xml "id=\"cup\" hint=\"2\"" "id=\"cup hint=\"2\""|[app][3]: The game cannot start: "properties/quest.xml" is not well-formed (a quote inside an attribute value, or no blank after one at line 11, column 44).|1|'
  'unclosed quest element|unclose properties/quest.xml 10|[app][3]: The game cannot start: "properties/quest.xml" is not well-formed (<object> at line 10, column 9 is not closed).|1|'
  'unclosed gui element|unclose properties/gui.xml 15|[app][3]: The game cannot start: "properties/gui.xml" is not well-formed (<button_widget> at line 15, column 7 is not closed).|1|'
  'missing gui.xml|rm properties/gui.xml|[app][3]: The game cannot start: "properties/gui.xml", the file of its start screen "title", is missing.|1|'
  'missing level script|rm scripts/game_engine/quest.lua|message: scripts/game_engine/quest.lua is missing: the level'"'"'s rules cannot be read|1|[quest][3]: level "room" not opened: scripts/game_engine/quest.lua did not load'
  'missing sound file|missing_sound_file|[sound][2]: CAudioManager.Play: sound "found" of properties/sounds.xml cannot play: its file "sounds/found.ogg" is missing at scripts/game_engine/quest.lua:80|0|'
  'missing level widget|sed -i /objects_box_widget/d properties/gui.xml|[quest][3]: level "room" not opened: properties/gui.xml, line 22: window "quest_window" lacks the widget "inventory" (an objects_box_widget)|1|'
  'object script calls a missing function|replace properties/quest.xml "s1=\"quest.Find(self)\" offset=\"120" "s1=\"quest.Found(self)\" offset=\"120"|message: properties/quest.xml: object "coin" (level "room", scene "room"): s1, line 1: attempt to call field '"'Found'"' (a nil value)|1||click_coin'
  'object script syntax at the click|replace properties/quest.xml "s1=\"quest.Find(self)\" offset=\"120" "s1=\"quest.Find(self\" offset=\"120"|message: properties/quest.xml: object "coin" (level "room", scene "room"): s1, line 1: '"')'"' expected near '"'<eof>'"'|1|[quest][2]: properties/quest.xml, line 10: object "coin" (level "room", scene "room"): s1, line 1: '"')'"' expected near '"'<eof>'"'|click_coin'
  'unknown widget element|replace properties/gui.xml "<spacer height=\"8\"/>" "<slidr_widget id=\"volume\"/>"|[gui][2]: layout: properties/gui.xml, line 16, window "title_menu": no widget type "slidr_widget" (closest: "slider_widget"), the element is skipped|0|'
  'missing string|replace properties/quest.xml "id=\"coin\" hint=\"1\"" "id=\"coin\" hint=\"99\""|[StringTable][2]: no string 99 in properties/strings.xml (asked from scripts/game_engine/quest.lua:52)|0|'
  'stale strings image|stale_strings|[files][1]: properties/strings.xml.bin_utf16le is older than properties/strings.xml: the XML is read instead ("--create-dumps" writes the image again)|0|'
)

# The quest side: a quest.xml that cannot be read; what would leave the player stuck (in a box); scripts with a
# byte-order mark; and, after the table, quest.xml's own mistakes in one start.
quest_doc() {
  replace properties/quest.xml '      </objects>' '        <object type="sprite" id="lamp" offset="20 20" size="8 8" image_id="cup"/>
        <object type="imgae" id="vase" offset="40 20" size="8 8" image_id="cup"/>
        <object type="image" id="cup" hint="2" offset="60 20" size="8 8" image_id="cup"/>
      </objects>
      <areas>
        <area id="door" s1="quest.Find(self)"><point offset="10 10"/><point offset="60 10"/></area>
      </areas>'
}
# Over the 64 MB a property file may have (a comment makes up the rest).
huge_quest() { python3 -c 'import sys; open(sys.argv[1], "a").write("<!--" + "x" * (65 << 20) + "-->")' properties/quest.xml; }
# Scripts saved by an editor that starts a UTF-8 file with its byte-order mark.
marked_scripts() {
  local f
  for f in scripts/main.lua scripts/game_engine/quest.lua; do
    { printf '\xEF\xBB\xBF'; cat "$f"; } > marked && mv marked "$f"
  done
}
rows+=(
  'quest.xml too large|huge_quest|[app][3]: The game cannot start: its levels in "properties/quest.xml" cannot be read (68158479 bytes, over the 64 MB a property file may have).|1|'
  'missing scene widget|sed -i /scene_widget/d properties/gui.xml|[quest][3]: level "room" not opened: properties/gui.xml, line 22: window "quest_window" lacks the widget "scene" (a scene_widget)|1|'
  'missing start menu|sed -i s/start_menu=\"title_menu\"/start_menu=\"title_mneu\"/ game.xml|[app][3]: game.xml: start_menu "title_mneu" is not a window of properties/gui.xml (closest id: "title_menu"): the start screen shows without it|1|'
  'byte-order mark|marked_scripts|[quest][1]: level "room" opened with scene "room" (4 objects)|0|'
)

# quest.xml read as written, each slip at its own line: values run together stop the start there (not where the
# quotes they shift run out); a scene over what the quest image counts costs its level alone, with a box, and the
# other level plays.
over_limit_scene() {
  python3 - <<'PY'
path = "properties/quest.xml"
text = open(path, encoding="utf-8").read()
level = ('  <level id="attic">\n    <scene id="kitchen">\n      <objects>' + '<object type="image"/>' * 65536 +
         '</objects>\n    </scene>\n  </level>\n')
open(path, "w", encoding="utf-8").write(text.replace("</Quest>", level + "</Quest>", 1))
PY
}
rows+=(
  'quest values run together|replace properties/quest.xml "id=\"coin\" hint" "id=\"coin\"hint"|[app][3]: The game cannot start: "properties/quest.xml" is not well-formed (a quote inside an attribute value, or no blank after one at line 10, column 39).|1|'
  'scene over the limit|over_limit_scene|message: Level "attic" cannot be played: its scene "kitchen" (properties/quest.xml, line 17) holds 65536 objects, over the 65535 a scene may have.|1|'
)

# A maker's scripts and files as a player meets them, each named once where it is met: what a click script, an
# entry point or a window made early does, and the files read at the start.
# A click on an object whose script does not compile is no miss: the misses are counted, and the click after it on
# an empty place of the scene (600,50: the backdrop takes no click) is the first.
count_misses() {
  replace scripts/game_engine/quest.lua 'Log(string.format("nothing at %d,%d", pos.X, pos.Y))' \
    'misses = (misses or 0) + 1 Log(string.format("miss %d at %d,%d", misses, pos.X, pos.Y))'
  replace properties/quest.xml 's1="quest.Find(self)" offset="120' 's1="quest.Find(self" offset="120'
}
click_coin_then_nothing() { click_coin; wait_log "message: properties/quest.xml"; click_scene 600 50; }
# A click script that never ends, stopped at the time limit.
endless_click() {
  sed -i 's/<settings /<settings lua_time_limit="0.5" /' game.xml
  replace properties/quest.xml 's1="quest.Find(self)" offset="120' 's1="while true do end" offset="120'
}
# A window made by scripts/init.lua, before the fonts load.
init_window() {
  cat >> scripts/init.lua <<'LUA'
local settings = kx.core.g_Application.GetSettings()
local title = kx.gui.CWindow()
title.Load(settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", "title", false),
           settings.GetChild("GUITemplates", false))
LUA
}
# A picture declared as a sound, played at the level's start.
picture_sound() {
  sed -i 's|file="sounds/found.ogg"|file="gfx/coin.png"|' properties/sounds.xml
  replace scripts/game_engine/quest.lua '  Log("level "' '  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2) Log("level "'
}
rows+=(
  'object script syntax is no miss|count_misses|[minimal][1]: miss 1 at 792,215|1||click_coin_then_nothing'
  'endless click script|endless_click|[lua][2]: CreateScript ran past the time limit of 0.5 s (stopped at properties/quest.xml: object "coin" (level "room", scene "room"): s1, line 1): 1 time-out in a row, 1 in this run|1||click_coin'
  'entry point result|replace scripts/game_engine/quest.lua "return quest.modified" "return \"yes\""|message: CallLuaFunction: return value can'"'"'t be converted to desired type. quest.GetModifyFlag: the engine takes a boolean (bool), the script returned a string.|1||click_coin'
  'window before the fonts|init_window|[gui][2]: label: no font "basefont" yet: the fonts load after scripts/init.lua and the main state'"'"'s Init, and a window made before then draws no text|0|'
  'missing resources.xml|rm properties/resources.xml|[texman][3]: properties/resources.xml is missing: no picture of the game is declared, none is drawn|0|'
  'sound file a picture|picture_sound|[sound][2]: CAudioManager.Play: sound "found" of properties/sounds.xml cannot play: its file "gfx/coin.png" is not an Ogg Vorbis file at scripts/game_engine/quest.lua:80|0|'
  'label font scale|replace properties/gui.xml "id=\"name\" label_template" "id=\"name\" label_font_scale=\"0\" label_template"|[settings][2]: properties/gui.xml, line 9: <label_widget id="name"> in <window id="title">: label_font_scale="0" is not within 0.1..100: 1 is taken instead|0|'
  'font line height|sed -i s/PixHeight=\"19\"/PixHeight=\"0\"/ fonts/basefont.xml|[font][2]: fonts/basefont.xml, line 3: <Font>: PixHeight="0" is not 1 or more: the font'"'"'s texts are not drawn|0|'
  'sound volume|sed -i s/volume=\"100\"/volume=\"150\"/ properties/sounds.xml|[resdecl][2]: properties/sounds.xml, line 5: <sound id="click">: volume="150" is not within 0..100: 100 is taken instead|0|'
  'widget past the screen|replace properties/gui.xml "id=\"quit\" button_template" "id=\"quit\" x=\"1500\" button_template"|[settings][2]: properties/gui.xml, line 17: <button_widget id="quit"> in <window id="title_menu">: x="1500" places it past the screen'"'"'s right edge (1024x768): it is not seen|0|'
  # What stands in a file's place and is no file is never waited on nor read, and is named as what it is: a named
  # pipe held the start for ever (until a stop request's watchdog ended the game), a device was called missing or empty.
  'gui.xml a named pipe|rm properties/gui.xml; mkfifo properties/gui.xml|[app][3]: The game cannot start: its screens in "properties/gui.xml" cannot be read (it is a named pipe, not a file).|1|[files][3]: properties/gui.xml is a named pipe, not a file: it is not read'
  'level script a named pipe|rm scripts/game_engine/quest.lua; mkfifo scripts/game_engine/quest.lua|message: scripts/game_engine/quest.lua is a named pipe, not a file: the level'"'"'s rules cannot be read|1|[quest][3]: level "room" not opened: scripts/game_engine/quest.lua did not load'
  'strings.xml a device|ln -sf /dev/zero properties/strings.xml|[StringTable][3]: Failed to load StringTable data: properties/strings.xml is a link to /dev/zero, a character device, not a file|0|'
  'picture a device|ln -sf /dev/zero gfx/coin.png|[texman][3]: properties/resources.xml, line 19: image "coin": the size of its surface "gfx/coin.png" cannot be read (it is a link to /dev/zero, a character device, not a file): it is not drawn|0|'
  # A folder or a loop of links in a file's place is named as what it is, never taken for a missing file; a game
  # whose init.lua cannot be read does not start (that script says whether it keeps saves).
  'resources.xml a folder|rm properties/resources.xml; mkdir properties/resources.xml|[texman][3]: properties/resources.xml is a folder, not a file: no picture of the game is declared, none is drawn|0|[files][3]: properties/resources.xml is a folder, not a file: it is not read'
  'sounds.xml a folder|rm properties/sounds.xml; mkdir properties/sounds.xml|[files][3]: properties/sounds.xml is a folder, not a file: it is not read|0|'
  'fonts.xml a folder|rm properties/fonts.xml; mkdir properties/fonts.xml|[files][3]: properties/fonts.xml is a folder, not a file: it is not read|0|'
  'clips.xml a folder|mkdir properties/clips.xml|[files][3]: properties/clips.xml is a folder, not a file: it is not read|0|'
  'quest.xml a loop|rm properties/quest.xml; ln -s quest.xml properties/quest.xml|[app][3]: The game cannot start: its levels in "properties/quest.xml" cannot be read (it is a loop of links, not a file).|1|[files][3]: properties/quest.xml is a loop of links, not a file: it is not read'
  'strings.xml a loop|rm properties/strings.xml; ln -s strings.xml properties/strings.xml|[StringTable][3]: Failed to load StringTable data: properties/strings.xml is a loop of links, not a file|0|'
  'init.lua a folder|rm scripts/init.lua; mkdir scripts/init.lua|[app][3]: The game cannot start: its script "scripts/init.lua" is a folder, not a file.|1|'
  'init.lua a loop|rm scripts/init.lua; ln -s init.lua scripts/init.lua|[app][3]: The game cannot start: its script "scripts/init.lua" is a loop of links, not a file.|1|'
  'level window at the start|sed -i s/start_screen=\"title\"/start_screen=\"quest_window\"/ game.xml|[app][3]: game.xml: start_screen "quest_window" is the window a level opens in (properties/gui.xml, line 22): its scene and handlers exist only while a level plays, so it shows empty|0|'
)

for entry in "${rows[@]}"; do
  IFS='|' read -r row edit expected boxes place action <<< "$entry"
  in_this_run "$row" || continue
  copy_game "$game"
  cd "$game"
  # The level starts at once, from the main state's Run.
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  eval "$edit"
  start_game "$game"
  if refused_start "$row"; then
    wait_game_end "a game that cannot start did not end"
    [ "$status" = 1 ] || fail "a game that cannot start ended with $status"
  else
    wait_window
    if [ -n "$action" ]; then
      wait_log "opened with scene"
      $action
    fi
    wait_log "$expected"
    # The level's start is over (or refused) before the window closes.
    wait_log "[minimal][1]: title shown"
    stays_at_title "$row" || wait_log "opened with scene"
    close_game
  fi
  [ "$(grep -cF -- "$expected" "$log")" = 1 ] || fail "said $(grep -cF -- "$expected" "$log") times: $expected"
  # One mistake, one box (or none): what follows from it goes to the log.
  [ "$(shown_boxes)" = "${boxes:-0}" ] || fail "$(shown_boxes) boxes, not ${boxes:-0}: $(grep -A1 'caption: ' "$log")"
  [ -z "$place" ] || grep -qF -- "$place" "$log" || fail "the place is not named: $place"
  ! grep -qF "can't find function" "$log" || fail "a call into a level that did not open: $(grep -F "can't find" "$log")"
  # A file the start cannot do without, missing or not read whole, is named by the refusal alone.
  ! refused_start "$row" || ! grep -qF -e 'ends early' -e 'property file may have: it is not read' -e 'failed on file' "$log" ||
    fail "the file named twice: $(grep -F LoadXml "$log")"
  # An image of the quest file is named by its level alone, once for all the objects that use it.
  ! grep -qF "Error using texture" "$log" || fail "an image named twice: $(grep -F "Error using texture" "$log")"
  ! stays_at_title "$row" || ! grep -qF "opened with scene" "$log" || fail "the level opened all the same"
  cd "$work"
  echo "ok: $row"
done

# The mistakes of the windows, looks, pictures, fonts and strings, all made in one copy and each said once at its
# one start, where its file is read (the level started from Run reads quest.xml): the edit, then the line the log
# must hold once, with the closest name where there is one. strings.xml gets a declaration at its top (lines 3 to 5).
wide_picture() { # a PNG of 16500 x 1 pixels, over the side any device takes
  python3 - <<'PY'
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
rows = b"\0" + b"\0" * 16500
open("gfx/wide.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 16500, 1, 8, 0, 0, 0, 0))
                                 + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
  replace properties/resources.xml '<surface path="gfx/coin.png"/>' '<surface path="gfx/coin.png"/><surface path="gfx/wide.png"/>'
  replace properties/resources.xml '<image id="coin"' '<image id="wide" path="gfx/wide.png"/><image id="coin"'
}
gui_rows=(
  'number as a word|replace properties/gui.xml "width=\"300\"" "width=\"wide\""|[settings][2]: properties/gui.xml, line 9: <label_widget id="name"> in <window id="title">: width="wide" is not a number: 0 is taken instead'
  'widget far outside|replace properties/gui.xml "id=\"name\" label_template" "id=\"name\" x=\"5000000\" label_template"|[settings][2]: properties/gui.xml, line 9: <label_widget id="name"> in <window id="title">: x="5000000" is not within -1000000..1000000: 1000000 is taken instead'
  'widget far outside, off the screen|true|[settings][2]: properties/gui.xml, line 9: <label_widget id="name"> in <window id="title">: x="5000000" places it past the screen'"'"'s right edge (1024x768): it is not seen'
  'colour as a word|replace properties/gui.xml "id=\"play\" button_template" "id=\"play\" color=\"red\" button_template"|[settings][2]: properties/gui.xml, line 15: <button_widget id="play"> in <window id="title_menu">: color="red" is not a colour ("#a r g b" or a signed decimal 0xAARRGGBB): #0 0 0 0 is taken instead'
  'colour of three numbers|replace properties/gui.xml "id=\"quit\" button_template" "id=\"quit\" color=\"#255 0 0\" button_template"|[settings][2]: properties/gui.xml, line 17: <button_widget id="quit"> in <window id="title_menu">: color="#255 0 0" is not a colour ("#a r g b" or a signed decimal 0xAARRGGBB): #255 0 0 0 is taken instead'
  'boolean as a word|replace properties/gui.xml "<spacer height=\"120\"/>" "<spacer height=\"120\"/><checkbox_widget id=\"sound\" checked=\"yes\"/>"|[settings][2]: properties/gui.xml, line 8: <checkbox_widget id="sound"> in <window id="title">: checked="yes" is not true or false: false is taken instead'
  'size as words|replace properties/quest.xml "size=\"48 48\" color=\"-1\" image_id=\"coin\"" "size=\"forty eight\" color=\"-1\" image_id=\"coin\""|[settings][2]: properties/quest.xml, line 10: <object id="coin">: size="forty eight" is not two numbers "x y": 0 0 is taken instead'
  'window id twice|replace properties/gui.xml "</GUI>" "  <window id=\"title\"><vbox/></window>
</GUI>"|[gui][2]: properties/gui.xml, line 35: <window id="title">: a second window of that id: this one is never opened (the first, at line 6, is)'
  'template picture|replace properties/guitemplates.xml "image=\"button\"" "image=\"buttn\""|[gui][2]: properties/guitemplates.xml, line 7: <button_template id="button">: image "buttn" is not an image of properties/resources.xml (closest: "button"): nothing is drawn for it'
  'font picture missing|rm fonts/basefont.png|[font][3]: properties/fonts.xml, line 5: font "basefont": its picture "font_basefont" ("fonts/basefont.png") did not load: the font'"'"'s texts are not drawn'
  'zero columns|replace properties/resources.xml "coin.png\" cols=\"1\"" "coin.png\" cols=\"0\""|[texman][2]: properties/resources.xml, line 19: image "coin": cols="0" rows="1": 0 cells on a side, taken as 1'
  'picture too wide|wide_picture|[texman][3]: properties/resources.xml, line 19: image "wide": the size of its surface "gfx/wide.png" cannot be read (it is 16500x1 pixels, over the 16384 a side a picture may have): it is not drawn'
  'string reference of a widget|replace properties/gui.xml "text=\"Quit\"" "text=\"\$98\""|[StringTable][2]: no string 98 in properties/strings.xml (asked from properties/gui.xml, line 17: <button_widget id="quit"> in <window id="title_menu">)'
  'title string missing|replace game.xml "window_title=\"kx minimal\"" "window_title=\"\$999\""|[StringTable][2]: no string 999 in properties/strings.xml (asked from game.xml, line 6, window_title)'
  'entity declaration|replace properties/strings.xml "<strings>" "<!DOCTYPE strings [
  <!ENTITY coin \"a gold coin\">
]>
<strings>"|[StringTable][2]: properties/strings.xml, line 4: the declaration <!ENTITY coin> is not supported: it is ignored (a reference to it stays as written)'
  'string id as a word|replace properties/strings.xml "</strings>" "  <string id=\"three\">three</string>
</strings>"|[StringTable][2]: properties/strings.xml, line 10: <string id="three">: the id is not a whole number: the text is left out'
  'unclosed string|replace properties/strings.xml "a cup</string>" "a cup"|[StringTable][3]: properties/strings.xml is not readable (<string> at line 8, column 3 is not closed): 1 strings were read before it and 1 after it'
)
row="gui and strings"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  for entry in "${gui_rows[@]}"; do
    IFS='|' read -r -d '' name edit expected <<< "$entry" || true
    expected=${expected%$'\n'}
    eval "$edit" || fail "$name: the edit did not apply"
  done
  # The tool tip's look of the reference's example is read without a word, label_width with no background too.
  replace properties/guitemplates.xml 'tile_step_y="8">' 'tile_step_y="8" label_template="text" tool_tip_background="panel" tool_tip_color="-1"><tool_tip_background_insets left="-8" top="-3" right="-8" bottom="-3"/>'
  replace properties/guitemplates.xml '</GUITemplates>' '  <window_template id="plain" label_template="text" label_width="200"/>
</GUITemplates>'
  replace properties/gui.xml '<window id="quest_window"' '<window id="quest_window" window_template="plain"'
  # The title bar shows what the missing string gives.
  title=$game_title
  game_title='String "$999" has not found!'
  start_game "$game"
  wait_window
  game_title=$title
  wait_log "[minimal][1]: title shown"
  wait_log "opened with scene"
  close_game
  for entry in "${gui_rows[@]}"; do
    IFS='|' read -r -d '' name edit expected <<< "$entry" || true
    expected=${expected%$'\n'}
    [ "$(grep -cF -- "$expected" "$log")" = 1 ] || fail "$name: said $(grep -cF -- "$expected" "$log") times: $expected"
    echo "ok: $name"
  done
  [ "$(shown_boxes)" = 0 ] || fail "$(shown_boxes) boxes: $(grep -A1 'caption: ' "$log")"
  ! grep -q 'unknown attribute' "$log" || fail "a tool tip's attribute is unknown: $(grep 'unknown attribute' "$log")"
  # The font whose picture did not load is named by its load alone, not again by the labels that use it.
  ! grep -qF 'label: no font "basefont"' "$log" || fail "the font named again: $(grep -F 'no font' "$log")"
  # The values the sample writes as it should (colours "-1", vectors "640 400") read without a word: the six of
  # the table are the only values named.
  named=$(grep -cE '\]: properties/.*" is not (a number|a colour|two numbers|true or false|within)' "$log" || true)
  [ "$named" = 6 ] || fail "$named values named, not 6: $(grep -E '" is not ' "$log")"
  cd "$work"
fi

# The quest document's mistakes, each named once at the start at its line, the closest name where there is one: an
# object of a type no reader knows, an id a scene holds twice, an area that encloses nothing. The level plays on
# with the rest of its objects.
quest_mistakes "quest document" quest_doc '[quest][1]: level "room" opened with scene "room" (5 objects)' \
  '[quest][2]: properties/quest.xml, line 13: object "lamp" (level "room", scene "room"): unknown type "sprite" (the types: "image", "clip"), the object is left out' \
  '[quest][2]: properties/quest.xml, line 14: object "vase" (level "room", scene "room"): unknown type "imgae" (closest: "image"), the object is left out' \
  '[quest][2]: properties/quest.xml, line 15: object "cup" (level "room", scene "room"): the scene has this id already (line 11): scripts that look it up find only the first' \
  '[quest][2]: properties/quest.xml, line 18: area "door" (level "room", scene "room"): 2 points, it can never be clicked (an area needs 3 or more)'

# What the reader reads past in quest.xml, each named once at its line and column, and a level id used twice: the
# level plays on (end tags close by count, as stored files rely on).
quest_slips() {
  replace properties/quest.xml '</objects>' '</object>'
  replace properties/quest.xml '</scene>' '</scen>'
  replace properties/quest.xml 's1="quest.Find(self)" offset="120' 's1="if 1<2 then quest.Find(self) end" offset="120'
  replace properties/quest.xml 's1="quest.Find(self)" offset="520' 's1="quest.Find(self) && x" offset="520'
  replace properties/quest.xml '</Quest>' '  <level id="room"/>
</Quest>'
}
quest_mistakes "quest XML slips" quest_slips '[quest][1]: level "room" opened with scene "room" (4 objects)' \
  '[core][2]: ParseXml: properties/quest.xml:13:7: the end tag </object> does not match <objects> of line 8: read as its end' \
  '[core][2]: ParseXml: properties/quest.xml:14:5: the end tag </scen> does not match <scene> of line 7: read as its end' \
  '[core][2]: ParseXml: properties/quest.xml:10:57: a "<" in the value of s1 (XML writes it &lt;): read as written' \
  '[core][2]: ParseXml: properties/quest.xml:12:73: "&& x": an "&" that starts no entity' \
  '[quest][2]: properties/quest.xml, line 16: level "room": a second level of this id: it is never played (the first, at line 6, is)'

# Each line given is in the log exactly once, and the game showed no box.
said_once_each() {
  local expected
  for expected in "$@"; do
    [ "$(grep -cF -- "$expected" "$log")" = 1 ] || fail "said $(grep -cF -- "$expected" "$log") times: $expected"
  done
  [ "$(shown_boxes)" = 0 ] || fail "$(shown_boxes) boxes: $(grep -A1 'caption: ' "$log")"
}
# One start of the copy in $game, up to its title.
start_to_title() {
  start_game "$game"
  wait_window
  wait_log "[minimal][1]: title shown"
}
# The texts added before </strings> (line 7 of the sample's strings.xml).
add_strings() {
  python3 - "$1" <<'PY'
import sys
text = open("properties/strings.xml", encoding="utf-8").read()
open("properties/strings.xml", "w", encoding="utf-8").write(text.replace("</strings>", sys.argv[1] + "</strings>"))
PY
}
# The texts of strings.xml, each slip said once at its line, at the one start, though the table is read before the
# log opens: an id that begins with a number (read as that number, as stored images hold it), character references
# that name no character or are not closed (said by the XML reader as in any other file), a text over the longest a
# converted text may have (read as empty), and one over the 511 bytes a script gets back from GetString (cut). A
# strings.xml saved as UTF-16 is named with its encoding.
row="texts of strings.xml"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  [ "$(grep -n '</strings>' properties/strings.xml | cut -d: -f1)" = 7 ] || fail "strings.xml does not end at line 7"
  add_strings '  <string id="7x">seven</string>
  <string id="20">&#x110000;&#xD800;&#0;&#65</string>
  <string id="21">'"$(printf 'a%.0s' $(seq 600))"'</string>
  <string id="22">'"$(head -c 70000 /dev/zero | tr '\0' b)"'</string>
'
  # The script's line that asks for string 21.
  line=$(($(wc -l < scripts/main.lua) + 5))
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  local long = kx.misc.g_StringTable.Instance().GetString(21)\n  kx.diag.LogA("minimal", kx.diag.LogInfo, "string 21 has " .. #long .. " bytes, string 7 is " .. kx.misc.g_StringTable.Instance().GetString(7))\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  start_to_title
  wait_log "opened with scene"
  close_game
  said_once_each \
    '[StringTable][2]: properties/strings.xml, line 7: <string id="7x">: the id is not a whole number: it is read as 7' \
    '[core][2]: ParseXml: properties/strings.xml:8:19: the character reference "&#x110000;" names no character; kept as written' \
    '[core][2]: ParseXml: properties/strings.xml:8:29: the character reference "&#xD800;" names no character; kept as written' \
    '[core][2]: ParseXml: properties/strings.xml:8:37: the character reference "&#0;" names no character; kept as written' \
    '[core][2]: ParseXml: properties/strings.xml:8:41: the character reference "&#65" is not closed; kept as written' \
    '[StringTable][2]: properties/strings.xml, line 10: <string id="22">: the text has 70000 characters, over the 65534 a text may have: it is empty' \
    "[lua][2]: a text of 600 characters given back to the script was cut to its first 511 bytes (the most of UTF-8 a const wchar_t* result holds) at scripts/main.lua:$line" \
    '[minimal][1]: string 21 has 511 bytes, string 7 is seven'
  cd "$work"
  echo "ok: $row"
fi
row="strings.xml in UTF-16"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  python3 -c 'import sys; t = open(sys.argv[1], encoding="utf-8").read(); open(sys.argv[1], "w", encoding="utf-16").write(t.replace("utf-8", "utf-16"))' properties/strings.xml
  start_to_title
  close_game
  said_once_each '[StringTable][3]: properties/strings.xml is UTF-16 (little-endian, with a byte-order mark): save it as UTF-8 (its texts are not read)'
  ! grep -qF "no xml declaration" "$log" || fail "the encoding is not named: $(grep -F 'no xml declaration' "$log")"
  cd "$work"
  echo "ok: $row"
fi

# Runs the python on standard input after the helpers the blocks' edits share: edit(path, old, new) replaces the text,
# which must be there, once; line_of(path, text, after=0) is the number of the first line past after that holds text.
edits_in_python() {
  { cat <<'PY'
def edit(path, old, new):
    text = open(path, encoding="utf-8").read()
    assert old in text, (path, old)
    open(path, "w", encoding="utf-8").write(text.replace(old, new, 1))
def line_of(path, text, after=0):
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        if number > after and text in line:
            return number
    raise AssertionError((path, text))
PY
    cat
  } | python3 -
}

# What a maker gets wrong and the game went on with in silence, all made in one copy, each said once where it is
# read (file and line, or the script line of a look-up) with the closest name where one is near. The game goes on as
# before: of two texts of an id the first is kept, of two images the later drawn; the design size is 1024 x 768.
silent_mistakes() {
  edits_in_python <<'PY'
edit("properties/constants.xml", 'value="1024"', 'value="0"')
edit("properties/constants.xml", 'value="768"', 'value="-5"')
edit("properties/constants.xml", "</Constants>", '  <tracks_options><track_group id="theme"/></tracks_options>\n</Constants>')
edit("properties/resources.xml", '<image id="cup"', '<image id="coin" path="gfx/cup.png" cols="1" rows="1"/>\n    <image id="cup"')
edit("properties/strings.xml", "</strings>",
     '  <string id="2">a mug</string>\n  <string id="99999999999">far</string>\n</strings>')
edit("properties/sounds.xml", 'id="found" file="sounds/found.ogg" group_template="effects"',
     'id="found" file="sounds/found.ogg" group_template="sund"')
edit("properties/quest.xml", "      </objects>",
     '        <object type="image" id="ghost" offset="900 900" size="48 48" color="-1" image_id="cup"/>\n      </objects>')
edit("properties/gui.xml", 'text="A minimal kx game"', 'text="Zo\u00eb \u00c5ngstr\u00f6m"')
edit("properties/gui.xml", 'lua="main" lua_overload_table="Title"', 'lua="mian" lua_overload_table="Title"')
edit("properties/gui.xml", '<spacer height="120"/>', '<spacer height="120"/><table_widget table_template="t"/>')
edit("properties/guitemplates.xml", "</GUITemplates>",
     '  <table_template id="t" scroll_template="s"><table_widget table_template="t"/></table_template>\n'
     '  <scroll_template id="s"/>\n</GUITemplates>')
# Two found things put into the one cell of the inventory, and look-ups of a scene and an object that are not there.
edit("scripts/game_engine/quest.lua", '  Log("scene " .. scene.GetId().c_str() .. " shown")', """\
  local box = __cast(Room.window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget).GetObjectsBox()
  box.InsertObject(Room.objects.coin, nil)
  box.InsertObject(Room.objects.cup, nil)
  local closeup = scene.GetParentLevel().GetSceneById("rom")
  local hinted = scene.FindObjectById("ghots", false, false)
  Log("scene " .. scene.GetId().c_str() .. " shown")""")
edit("scripts/main.lua", "function Run()\n  run()", 'function Run()\n  run()\n  game.g_TrackManager.Instance().SetActiveGroup("them")')
PY
}
row="silent mistakes"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  silent_mistakes
  lines=(
    '[settings][2]: properties/constants.xml, line 5: <option id="screen_width">: value="0" is not 1 or more: 1024 is taken instead'
    '[settings][2]: properties/constants.xml, line 6: <option id="screen_height">: value="-5" is not 1 or more: 768 is taken instead'
    '[texman][2]: properties/resources.xml, line 20: image "coin": a second image of this id: it replaces the first (line 19), which is never drawn'
    '[StringTable][2]: properties/strings.xml, line 7: <string id="2">: a second text of this id: it is ignored (the first, at line 5, is kept)'
    '[StringTable][2]: properties/strings.xml, line 8: <string id="99999999999">: the id is not within -2147483648..2147483647: it is read as 2147483647'
    '[game][2]: properties/sounds.xml, line 7: <sound id="found">: group_template="sund" is no volume group (closest: "sound"): the volume meant for it does not reach it'
    '[game][2]: SetActiveGroup: no track group "them" in tracks_options of properties/constants.xml (closest: "theme"): the music fades out at scripts/main.lua:'
    '[quest][2]: properties/quest.xml, line 13: object "ghost" (level "room", scene "room"): offset="900 900" places it outside its scene (640x400): it is never seen nor clicked'
    '[font][2]: font "basefont" has no glyph for "ëÅö" (U+00EB, U+00C5, U+00F6) of the text "Zoë Ångström": they are not drawn'
    '[gui][2]: properties/gui.xml, line 13: <window id="title_menu">: handler table "Title": no Lua state "mian" (lua=) when the window opens (closest: "main")'
    '[gui][3]: layout: properties/guitemplates.xml, line 11: <table_template id="t">: more than 64 nested levels'
    '[quest][2]: properties/gui.xml, line 32: <objects_box_widget id="inventory"> in <window id="quest_window">: 2 items for visible_cells_count="1": those past the first 1 are not shown and cannot be clicked'
    '[quest][2]: properties/gui.xml, line 32: <objects_box_widget id="inventory"> in <window id="quest_window">: item "room/coin" is 48x48, larger than a cell (64x8): it is drawn over what lies around the strip'
    '[quest][1]: GetSceneById: no scene "rom" in level "room" (closest: "room") at scripts/game_engine/quest.lua:96'
    '[quest][1]: FindObjectById: no object "ghots" in scene "room" (closest: "ghost") at scripts/game_engine/quest.lua:97'
  )
  start_to_title
  wait_log "opened with scene"
  for expected in "${lines[@]}"; do log_match=-F wait_log "$expected" 30; done
  close_game
  said_once_each "${lines[@]}"
  cd "$work"
  echo "ok: $row"
fi

# More of what a maker gets wrong, all made in one copy and each said once at the one start, where it is read (file
# and line, the closest id where one is near); the game goes on as the pages say. The edit writes the line each
# mistake must have in the log to expected.txt, one a line, with the lines of its file as the edit left them.
named_mistakes() {
  edits_in_python <<'PY'
import struct, zlib
out = []
# A sound id given twice (the later is played), and a volume group one letter off.
edit("properties/sounds.xml", "  </sound_group>", '    <sound id="click" file="sounds/found.ogg"/>\n  </sound_group>')
edit("properties/sounds.xml", 'id="found" file="sounds/found.ogg" group_template="effects"',
     'id="found" file="sounds/found.ogg" group_template="sonud"')
out.append('[resdecl][2]: properties/sounds.xml, line %d: <sound id="click">: a second sound of this id: it replaces '
           'the first (line 5) unless its own file cannot be played' % line_of("properties/sounds.xml", 'file="sounds/found.ogg"/>'))
out.append('[game][2]: properties/sounds.xml, line 7: <sound id="found">: group_template="sonud" is no volume group '
           '(closest: "sound"): the volume meant for it does not reach it')
# The quest: a second main scene (the first opens), an area among the objects and an object among the areas (each
# left out), an object of a negative size (drawn mirrored), and a second level for the script's two requests.
q = "properties/quest.xml"
edit(q, "      </objects>", '        <area id="door"><point offset="0 0"/><point offset="9 0"/><point offset="0 9"/></area>\n'
     '      </objects>\n      <areas><object type="image" id="lamp" offset="9 9" size="8 8" image_id="cup"/></areas>')
edit(q, "  </level>", '    <scene id="closeup" flags="1" size="200 100" offset="0 0"/>\n  </level>\n'
     '  <level id="attic"><scene id="attic" size="640 400"/></level>')
edit(q, 'offset="520 280" size="48 48"', 'offset="520 280" size="-48 -48"')
out.append('[quest][2]: properties/quest.xml, line %d: scene "closeup" (level "room"): flags="1" makes it a second main '
           'scene: the level opens with the first (line 7), "room"' % line_of(q, 'id="closeup"'))
out.append('[quest][2]: properties/quest.xml, line %d: area "door" (level "room", scene "room"): stands in <objects>, '
           'where only objects and groups go: it is left out (write it inside <areas>)' % line_of(q, 'id="door"'))
out.append('[quest][2]: properties/quest.xml, line %d: object "lamp" (level "room", scene "room"): stands in <areas>, '
           'where only areas go: it is left out (write it inside <objects>)' % line_of(q, 'id="lamp"'))
out.append('[quest][2]: properties/quest.xml, line 12: object "feather" (level "room", scene "room"): size="-48 -48" '
           'is negative: the picture is drawn mirrored on that side (a size is two numbers of 0 or more)')
# Two levels asked for in one run of the scripts: the later opens.
run = sum(1 for _ in open("scripts/main.lua", encoding="utf-8")) + 5
with open("scripts/main.lua", "a", encoding="utf-8") as f:
    f.write('\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("attic")\n  qe.PlayLevel("room")\nend\n')
out.append('[quest][2]: qe.PlayLevel("room") at scripts/main.lua:%d: level "attic" was asked for already (at '
           'scripts/main.lua:%d) and has not opened yet: "room" opens instead of it' % (run + 1, run))
# A glyph reaching past the font's picture (256 x 128), with a pen move below 0.
edit("fonts/basefont.xml", '<Char Code="!" Width="6" Rect="0 0 8 18"/>', '<Char Code="!" Width="-6" Rect="250 0 270 18"/>')
out.append('[font][2]: fonts/basefont.xml, line 5: <Char Code="!">: Rect="250 0 270 18" reaches past its picture '
           '(256x128): it is cut to it')
out.append('[font][2]: fonts/basefont.xml, line 5: <Char Code="!">: Width="-6" is below 0: 6, the width of its Rect, is '
           'taken instead')
# Fade times below 0 (taken as 0).
edit("properties/guitemplates.xml", 'justification="center" sound_on_press="click"',
     'justification="center" sound_on_press="click" image_fade_time="-200"')
edit("properties/constants.xml", "</Constants>", '  <tracks_options fade_time="-500"/>\n</Constants>')
out.append('[settings][2]: properties/guitemplates.xml, line 7: <button_template id="button">: image_fade_time="-200" '
           'is not within 0..2147483520: 0 is taken instead')
out.append('[settings][2]: properties/constants.xml, line 8: <tracks_options>: fade_time="-500" is not 0 or more: 0 is '
           'taken instead')
# A template whose part names its own id, a template of another kind; a label of 100,000 letters (read as empty);
# 10,000 labels in the title (laid out past the screen's bottom).
edit("properties/guitemplates.xml", "</GUITemplates>", '  <combobox_template id="combo" button_template="combo"/>\n</GUITemplates>')
combo = line_of("properties/guitemplates.xml", 'id="combo"')
out.append('[gui][2]: properties/guitemplates.xml, line %d: <combobox_template id="combo">: button_template "combo" not '
           'found (the button_templates: "button"): "combo" is a <combobox_template> (line %d): the widget keeps its '
           'defaults' % (combo, combo))
labels = "".join('<label_widget label_template="text" text="row %d" width="300"/>' % i for i in range(10000))
edit("properties/gui.xml", '<spacer height="120"/>',
     '<spacer height="120"/><combobox_widget id="pick" combobox_template="combo"/>' + labels)
edit("properties/gui.xml", 'text="A minimal kx game"', 'text="%s"' % ("a" * 100000))
out.append('[settings][2]: properties/gui.xml, line 9: <label_widget id="name"> in <window id="title">: '
           'text="aaaaaaaaaaaaaaaaaaaaaaaa..." has 100000 characters, over the 65534 a text may have: it is empty')
out.append('[gui][2]: properties/gui.xml, line 6: <window id="title">: its layout places ')
# A colour word: transparent, as the page says.
edit("properties/gui.xml", 'id="quit" button_template', 'id="quit" color="red" button_template')
out.append('[settings][2]: properties/gui.xml, line 17: <button_widget id="quit"> in <window id="title_menu">: '
           'color="red" is not a colour ("#a r g b" or a signed decimal 0xAARRGGBB): #0 0 0 0 is taken instead')
# A clip of no objects.
open("properties/clips.xml", "w", encoding="utf-8").write(
    '<?xml version="1.0" encoding="utf-8"?>\n<Clips>\n  <Clip id="empty" x="0" y="0" w="10" h="10"></Clip>\n</Clips>\n')
out.append("[anim][2]: 'properties/clips.xml', line 3: <Clip id=\"empty\">: it holds no objects (image, text, particle, "
           "clip or path): it shows nothing")
# Pictures: a GIF and a BMP named .png, a PNG of 20000 x 20000 pixels (its header alone), more columns than a 48-pixel
# picture has pixels, and a part reaching past its surface.
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
open("gfx/gif.png", "wb").write(b"GIF89a\x01\x00\x01\x00\x00\x00\x00;")
open("gfx/bmp.png", "wb").write(b"BM" + bytes(60))
open("gfx/huge.png", "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 20000, 20000, 8, 6, 0, 0, 0))
                                 + chunk(b"IEND", b""))
r = "properties/resources.xml"
edit(r, "  </surfaces>", '    <surface path="gfx/gif.png"/>\n    <surface path="gfx/bmp.png"/>\n'
     '    <surface path="gfx/huge.png"/>\n  </surfaces>')
edit(r, "  </group>", '    <image id="gif" path="gfx/gif.png"/>\n    <image id="bmp" path="gfx/bmp.png"/>\n'
     '    <image id="huge" path="gfx/huge.png"/>\n    <image id="coins" path="gfx/coin.png" cols="1000" rows="1"/>\n'
     '    <image id="piece" path="gfx/cup.png"><part rect_x="40" rect_y="0" rect_w="20" rect_h="20"/></image>\n  </group>')
for image, why in (("gif", "it is a GIF picture; only PNG and JPEG are read: save it as PNG"),
                   ("bmp", "it is a BMP picture; only PNG and JPEG are read: save it as PNG"),
                   ("huge", "it is 20000x20000 pixels, over the 16384 a side a picture may have")):
    out.append('[texman][3]: properties/resources.xml, line %d: image "%s": the size of its surface "gfx/%s.png" cannot '
               'be read (%s): it is not drawn' % (line_of(r, 'id="%s"' % image), image, image, why))
out.append('[texman][2]: properties/resources.xml, line %d: image "coins": cols="1000" is more cells than the 48 pixels '
           "of its surface's width: 48 is taken instead" % line_of(r, 'id="coins"'))
out.append('[texman][2]: properties/resources.xml, line %d: image "piece": <part> rect_x="40" rect_y="0" rect_w="20" '
           'rect_h="20" reaches past its surface "gfx/cup.png" (48x48): it is cut to it' % line_of(r, 'id="piece"'))
# A strings.xml over the 64 MB every property file may have (a comment fills it): not read, its texts missing.
s = "properties/strings.xml"
text = open(s, encoding="utf-8").read().replace("<strings>", "<!--" + "x" * (64 << 20) + "-->\n<strings>", 1)
open(s, "w", encoding="utf-8").write(text)
out.append("[StringTable][3]: properties/strings.xml is %d bytes, over the 64 MB a property file may have: it is not "
           "read" % len(text.encode("utf-8")))
open("expected.txt", "w", encoding="utf-8").write("\n".join(out) + "\n")
PY
}
# One start of the copy up to the line that its level opened ($1); each line of expected.txt is then waited for, and
# said once (its array, lines, stays for the checks after).
expected_said_once() {
  mapfile -t lines < expected.txt
  start_to_title
  wait_log "$1"
  for expected in "${lines[@]}"; do log_match=-F wait_log "$expected" 30; done
  close_game
  said_once_each "${lines[@]}"
}
row="named where made"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  named_mistakes
  expected_said_once '[quest][1]: level "room" opened with scene "room" (4 objects)'
  # Each picture is named by its declaration alone.
  for picture in gif bmp huge; do
    [ "$(grep -c "gfx/$picture.png" "$log")" = 1 ] || fail "gfx/$picture.png named more than once: $(grep "gfx/$picture.png" "$log")"
  done
  # Nearly all of the ten thousand labels lie below the screen.
  placed=$(grep -oE '<window id="title">: its layout places [0-9]+ of its [0-9]+ widgets past the screen.s bottom edge \(1024x768\): they are not seen' "$log" | grep -oE '[0-9]+' | head -1)
  [ "${placed:-0}" -gt 9900 ] || fail "the labels past the screen are not counted: $(grep -F 'its layout places' "$log")"
  cd "$work"
  echo "ok: $row"
fi

# A game made on Windows writes its paths with "\": a path of its files or scripts that names no file as written is read
# with "/", said once for each file the paths were written in, at the first one's line. The game plays with nothing
# missing: its pictures, its font, its sound, a part of its level's rules that quest.xml loads and a script main.lua
# runs.
windows_paths() {
  python3 - <<'PY'
import re
def edit(path, change):
    text = open(path, encoding="utf-8").read()
    changed = change(text)
    assert changed != text, path
    open(path, "w", encoding="utf-8").write(changed)
edit("properties/resources.xml", lambda t: re.sub(r'path="(\w+)/', r'path="\1\\', t))
edit("properties/fonts.xml", lambda t: t.replace('file="fonts/', 'file="fonts\\'))
edit("properties/sounds.xml", lambda t: t.replace('file="sounds/', 'file="sounds\\'))
edit("properties/quest.xml", lambda t: t.replace(
    '<level id="room">', '<level id="room" s1="kx.lua.CLua.GetLua(\'qe_level\').LoadScript(\'scripts\\\\game_engine\\\\parts\\\\rules.lua\')">', 1))
edit("scripts/main.lua", lambda t: t.replace('function Init(app)\n', 'function Init(app)\n  dofile("scripts\\\\more.lua")\n', 1))
edit("scripts/game_engine/quest.lua", lambda t: t.replace(
    '  Log("level "', '  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2) Log("level "', 1))
PY
  mkdir -p scripts/game_engine/parts
  echo 'kx.diag.LogA("minimal", kx.diag.LogInfo, "the rules of parts/rules.lua ran")' > scripts/game_engine/parts/rules.lua
  echo 'kx.diag.LogA("minimal", kx.diag.LogInfo, "more.lua ran")' > scripts/more.lua
}
row="paths written on Windows"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  windows_paths
  init=$(grep -n 'dofile("scripts' scripts/main.lua | cut -d: -f1)
  start_to_title
  wait_log '[quest][1]: level "room" opened with scene "room" (4 objects)'
  wait_log '[minimal][1]: the rules of parts/rules.lua ran'
  close_game
  said=' names no file, '
  slashes='it is read (a path separates its folders with "/"; the other paths of'
  said_once_each \
    "[files][2]: properties/resources.xml, line 15: \"fonts\\basefont.png\"$said\"fonts/basefont.png\" does: $slashes properties/resources.xml written with \"\\\" are read the same way, without a word)" \
    "[files][2]: properties/fonts.xml, line 5: \"fonts\\basefont.xml\"$said\"fonts/basefont.xml\" does: $slashes properties/fonts.xml written with \"\\\" are read the same way, without a word)" \
    "[files][2]: properties/sounds.xml, line 5: \"sounds\\click.ogg\"$said\"sounds/click.ogg\" does: $slashes properties/sounds.xml written with \"\\\" are read the same way, without a word)" \
    "[files][2]: scripts/main.lua, line $init: \"scripts\\more.lua\"$said\"scripts/more.lua\" does: $slashes scripts/main.lua written with \"\\\" are read the same way, without a word)" \
    "[files][2]: properties/quest.xml: level \"room\": s1, line 1: \"scripts\\game_engine\\parts\\rules.lua\"$said" \
    '[minimal][1]: more.lua ran'
  [ "$(grep -c "$said" "$log")" = 5 ] || fail "not one line for each file: $(grep -F "$said" "$log")"
  ! grep -E 'missing|cannot be read|did not load|cannot play|not drawn|not a file|no declared surface' "$log" ||
    fail "a file written with \\ was not read"
  cd "$work"
  echo "ok: $row"
fi

# The last of the mistakes the game went on with in silence, or named far from where they were made, all made in one
# copy and each said once where it is read (file and line, the closest id where one is near); the game goes on as
# before. The edit writes the lines the log must hold to expected.txt.
named_at_last() {
  edits_in_python <<'PY'
out = []
# A scene id given twice in a level (a script's look-up finds the later one), an object id over the 87 bytes an id
# may have (the inventory knows it cut).
q = "properties/quest.xml"
edit(q, "    </scene>\n", '    </scene>\n    <scene id="room" size="640 400"/>\n')
long_id = "k" * 90
edit(q, "      </objects>", '        <object type="image" id="%s" offset="60 60" size="8 8" image_id="cup"/>\n      </objects>' % long_id)
out.append('[quest][2]: properties/quest.xml, line %d: scene "room" (level "room"): the level has a scene of this id '
           "already (line 7): a script's GetSceneById finds this one, never the first"
           % line_of(q, '<scene id="room"', line_of(q, '<scene id="room"')))
out.append('[quest][2]: properties/quest.xml, line %d: object "%s" (level "room", scene "room"): the id has 90 bytes, over '
           'the 87 an id may have: it is cut to "%s", the id scripts and the inventory know it by'
           % (line_of(q, long_id), long_id, long_id[:87]))
# strings.xml: markup in a text; a zero byte before its declaration (not UTF-16: the byte is skipped, as elsewhere).
s = "properties/strings.xml"
edit(s, "</strings>", '  <string id="4">a <b>silver</b> coin</string>\n</strings>')
at = line_of(s, 'id="4"')
out.append('[StringTable][2]: properties/strings.xml, line %d: <string id="4">: its text holds the element <b> (line %d), '
           'which a text cannot hold: only "silver", the text inside it, is read (a "<" of the text is written &lt;)'
           % (at, at))
marked = b"\0" + open(s, "rb").read()
open(s, "wb").write(marked)
out.append("[core][2]: ParseXml: properties/strings.xml:1:1: 1 bytes before the declaration are skipped: the "
           "declaration begins the file")
# The music of the reference's example in a game that declares no such sound.
c = "properties/constants.xml"
edit(c, "</Constants>", '  <tracks_options>\n    <track_group id="garden_music"><track track="music_bright" type="bright"/>'
     '</track_group>\n  </tracks_options>\n</Constants>')
out.append('[game][2]: properties/constants.xml, line %d: <track> in <track_group id="garden_music">: track="music_bright" '
           'is no sound of properties/sounds.xml: it is not heard' % line_of(c, "music_bright"))
# A font whose picture is no declared image.
edit("properties/fonts.xml", 'image="font_basefont"', 'image="font_basefnt"')
out.append('[font][3]: properties/fonts.xml, line 5: font "basefont": its picture "font_basefnt" is not an image of '
           'properties/resources.xml (closest: "font_basefont"): the font\'s texts are not drawn')
# A JPEG 17000 pixels wide (a small one whose frame says so), declared as a picture.
jpeg = bytearray(open("gfx/small.jpg", "rb").read())
at = next(i for i in range(2, len(jpeg) - 9) if jpeg[i] == 0xFF and jpeg[i + 1] in (0xC0, 0xC1, 0xC2))
jpeg[at + 7:at + 9] = (17000).to_bytes(2, "big")
open("gfx/wide.jpg", "wb").write(jpeg)
r = "properties/resources.xml"
edit(r, "  </surfaces>", '    <surface path="gfx/wide.jpg"/>\n  </surfaces>')
edit(r, "  </group>", '    <image id="wide" path="gfx/wide.jpg"/>\n  </group>')
height = int.from_bytes(jpeg[at + 5:at + 7], "big")
out.append('[texman][3]: properties/resources.xml, line %d: image "wide": the size of its surface "gfx/wide.jpg" cannot '
           'be read (it is 17000x%d pixels, over the 16384 a side a picture may have): it is not drawn'
           % (line_of(r, 'id="wide"'), height))
open("expected.txt", "w", encoding="utf-8").write("\n".join(out) + "\n")
PY
}
row="named at their line"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  convert gfx/coin.png -quality 90 jpg:gfx/small.jpg
  named_at_last
  expected_said_once '[quest][1]: level "room" opened with scene "room" (5 objects)'
  ! grep -q 'Create texture failed' "$log" || fail "the wide picture reached the device: $(grep -F 'Create texture' "$log")"
  cd "$work"
  echo "ok: $row"
fi

# Every mistake of the tables above that leaves the level playing, all in one copy, played for many frames: a
# mistake is named once where it is made, so no warning or error line of the log comes twice however long the game
# runs and however often what it names is met again (a draw, a click, a look-up), and a line that names a file of the
# game says at which line of it. This finds the next case of the kind without a row of its own.
row="every mistake at once"
if in_this_run "$row"; then
  copy_game "$game"
  cd "$game"
  printf '\nlocal run = Run\nfunction Run()\n  run()\n  qe.PlayLevel("room")\nend\n' >> scripts/main.lua
  applied=0
  for entry in "${rows[@]}"; do
    IFS='|' read -r name edit _ boxes _ action <<< "$entry"
    # Rows that end the start or the level, show a box or stand in for a file the level needs play no frames.
    ! refused_start "$name" && ! stays_at_title "$name" && [ "${boxes:-0}" = 0 ] && [ -z "$action" ] || continue
    case $name in *folder* | *loop* | *device* | "missing resources.xml" | "level window at the start") continue ;; esac
    # A binary image made from the edited files would be read in their place, and their mistakes never met.
    case $name in *dump* | "stale strings image") continue ;; esac
    # An edit whose text an earlier one changed is passed over.
    (eval "$edit") > /dev/null 2>&1 && applied=$((applied + 1))
  done
  for entry in "${gui_rows[@]}"; do
    IFS='|' read -r -d '' name edit _ <<< "$entry" || true
    (eval "$edit") > /dev/null 2>&1 && applied=$((applied + 1))
  done
  [ "$applied" -ge 30 ] || fail "only $applied of the tables' edits applied"
  title=$game_title
  game_title='String "$999" has not found!'
  start_game "$game"
  wait_window
  game_title=$title
  wait_log "opened with scene"
  # Clicks over the whole scene and the window's buttons while the level draws (the backdrop left in the clicks
  # takes those on the scene), a few frames apart; the close comes after the last of them.
  for spot in 40:40 600:50 120:300 320:150 520:280 600:380 40:380 300:300 20:200 620:200 100:100 500:100 -150:-100 \
    700:430 -100:450 300:-120; do
    click_scene "${spot%:*}" "${spot#*:}"
    sleep 0.3
  done
  close_game
  said=$(grep -aE '^\[[0-9:]+\]\[[A-Za-z_]+\]\[[23]\]: ' "$log" | sed -E 's/^\[[0-9:]+\]//')
  twice=$(printf '%s\n' "$said" | sort | uniq -d)
  [ -z "$twice" ] || fail "said more than once: $twice"
  # Placed: a line of the file, or the script line that asked for what the file lacks. Whole-file states (missing,
  # stale, too large) have no line. Left: an image id of quest.xml that cannot be shown is named by its level and
  # objects when the level starts, where the file's lines are no longer at hand.
  unplaced=$(printf '%s\n' "$said" | grep -E '(properties/[a-z_]+|fonts/[a-z_]+)\.xml|game\.xml' |
    grep -vE '\.xml(, line [0-9]+|:[0-9]+:[0-9]+)|\.lua:[0-9]+' |
    grep -vE '[0-9]+ bytes|older than|rewritten from|not readable|is missing|not a file|image "[a-z]+" cannot be shown' || true)
  [ -z "$unplaced" ] || fail "a file named without its line: $unplaced"
  cd "$work"
  echo "ok: $row"
fi

# The game's folder on a read-only mount (a mount of its own, in a mount namespace of this test's): "--create-dumps"
# writes none of its images, says which and why where the command was typed, and ends with 1; at debug level 2 the
# standard streams cannot go to their files either, and that is said with the file and the reason.
read_only_dumps() { # the command that makes a mount namespace
  # shellcheck disable=SC2016 # expanded by the shell in the namespace
  (out=$work/read-only.out launch "$game" $1 sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" &&
    exec timeout 240 ./kxgame --create-dumps' sh "$game")
}
row="read-only game folder"
if in_this_run "$row"; then
  copy_game "$game" 2
  namespace=""
  for try in "unshare -m" "unshare -rm"; do
    ! $try sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && cd "$1" && ! touch x 2> /dev/null' sh "$game" ||
      { namespace=$try; break; }
  done
  # A test of its own (app.kxgame_read_only_folder), so that a machine where it cannot run shows it skipped.
  [ -n "$namespace" ] || skip "$row: this machine lets the test make no mount of its own (unshare -m and unshare -rm refused)"
  {
    status=0
    read_only_dumps "$namespace" || status=$?
    out=$work/read-only.out
    [ "$status" = 1 ] || fail "--create-dumps into a read-only folder ended with $status"
    grep -qE "^[0-9]+ of the game's images could not be written; the first: Cannot write file \"properties/.*\" \(Read-only file system\)$" "$out" ||
      fail "the failed images are not said where the command was typed"
    for stream in output:stdout error:stderr; do
      grep -qF "kxgame: cannot send the standard ${stream%:*} to t73_${stream#*:}.txt in the game's folder (Read-only file system)" "$out" ||
        fail "the standard ${stream%:*}'s file and reason are not named"
    done
    [ ! -e "$game/properties/quest.bindump" ] || fail "the read-only folder was written"
    echo "ok: $row"
  }
  exit 0
fi

if [ "${KX_MISTAKE_ROWS:-}" = log ]; then
  echo "kxgame mistakes: every mistake of the log's rows named once, where it was made"
  exit 0
fi

# The damaged image was written again: the next start reads it without a word.
row="damaged dump, second start"
copy_game "$game"
cd "$game"
make_dumps
{ head -c 4 properties/quest.bindump; printf 'damaged'; } > cut && mv cut properties/quest.bindump
for start in 1 2; do
  start_game "$game"
  wait_window
  wait_log "[minimal][1]: title shown"
  close_game
done
! grep -q "is damaged" "$log" || fail "the damaged image was not written again"
cd "$work"

# The replay words that cannot run say why where the command was typed and in the log; optional files are
# information lines.
row="replay words"
copy_game "$game"
cd "$game"
start_game "$game" record minimal.replay
wait_window
wait_log "[minimal][1]: title shown"
close_game 1
grep -qF 'kxgame record: the job did not run' game.out || fail "the end of the refused record does not say it failed"
grep -qF 'kxgame record: needs debug="2" in game.xml (the game runs at debug level 1): the game starts without recording' game.out ||
  fail "record at debug level 1 said nothing: $(cat game.out)"
grep -qF '[app][2]: kxgame record: needs debug="2"' "$log" || fail "record at debug level 1 is not in the log"
grep -qF '[core][1]: CSettings::LoadXml: no properties/effects.xml (optional), nothing of it declared' "$log" ||
  fail "no information line for the missing effects.xml"
grep -qF '[anim][1]: no properties/clips.xml (optional): the clips are read from clips/*.xml' "$log" ||
  fail "no information line for the missing clips.xml"
! grep -q '\]\[3\]: .*\(effects\|clips\).xml' "$log" || fail "a missing optional file is an error: $(grep -a 'xml' "$log")"
sed -i 's/debug="1"/debug="2"/' game.xml
start_game "$game" playback missing.replay
wait_window
wait_log "[minimal][1]: title shown"
close_game 1
grep -qF '[app][2]: kxgame playback: no file "missing.replay" in the game'"'"'s folder' "$log" ||
  fail "playback of a missing file is not in the log"
# At debug level 2 the output goes to t73_stderr.txt, but only after the reason was said on the terminal's.
grep -qF 'kxgame playback: no file "missing.replay"' game.out || fail "playback of a missing file said nothing: $(cat game.out)"

# A playback that ends says so: one pointer move 100 ms in (the file: record size, count, then the records).
row="playback end"
python3 - <<'PY'
import struct
open("short.replay", "wb").write(struct.pack("<II", 16, 1) + struct.pack("<IBBHI", 100, 2, 0, 0, 10 | 10 << 16) + bytes(4))
PY
start_game "$game" playback short.replay
wait_window
wait_log "[core][1]: playback ended: its 1 events were played in"
close_game
cd "$work"

# The log of the run before is kept beside the new one (started here without removing the log first).
row="previous log"
copy_game "$game"
start_game "$game"
wait_window
wait_log "[minimal][1]: title shown"
close_game
previous=$(dirname "$log")/log.previous.kxlog
rm -f "$previous"
keep_log=1 start_game "$game"
wait_window
wait_log "[minimal][1]: title shown"
close_game
[ -f "$previous" ] || fail "no log.previous.kxlog beside log.kxlog"
grep -qF "[minimal][1]: title shown" "$previous" || fail "the previous log lacks the first run's lines"
[ "$(grep -c 'log created' "$log")" = 1 ] || fail "the new log holds the run before as well"
[ "$(stat -c %a "$previous")" = 600 ] || fail "the previous log is not the owner's alone"
cd "$work"
echo "kxgame mistakes: every mistake named once, where it was made"
