#!/usr/bin/env bash
# The sample under LANG=de with half a German translation: the German strings.xml lacks the heading of the list,
# half the names of the things, the count and the Hint button's texts, and words the chest's message at length.
# Each missing id is named in the log with the German file, and what the garden shows in its place (the
# placeholder, a line longer than its label) stays inside its label: the garden with the locked chest's message,
# compared with the same screen of a copy whose German file gives every id a short text, differs only inside the
# labels' and buttons' rectangles (and in the scene and the Hint button's charge, which move on their own).
#   kxgame_half_translation_test.sh <path to kxgame> <folder of this script>
set -euo pipefail
. "$2/game_test.sh"
need_display
scratch
private_runtime

# The German strings of the garden: <id>|<text>, one a line; the half translation leaves out the ids without text.
german='100|eine Goldmünze
101|
102|eine Feder
103|
104|eine Glocke
105|
106|eine Muschel
107|
108|ein blauer Edelstein
109|
110|ein Schlüssel
111|
112|eine verschlossene Truhe
113|
120|
121|
122|Zu viele Fehlklicks: einen Moment warten
123|Die Truhe ist verschlossen: Der Schlüssel dazu liegt irgendwo im Garten versteckt, such ihn zuerst
124|Der Schlüssel öffnet die Truhe
125|
126|
127|Du nimmst den Schlüssel: er muss hier etwas öffnen'

# A copy in $work/<name> whose German strings.xml is the table above, the ids without text left out (half) or given
# the short text "x" (short), where the chest's message is short too. Its message stays up, and once the first one
# shows, the level logs where its widgets are (design coordinates, "<id> x y width height").
german_copy() {
  new_copy "$1"
  mkdir -p "$game/!langs/de/properties"
  {
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<strings>'
    while IFS='|' read -r id text; do
      [ "$1" = short ] && { [ -z "$text" ] || [ "$id" = 123 ]; } && text=x
      [ -z "$text" ] || echo "  <string id=\"$id\">$text</string>"
    done <<< "$german"
    echo '</strings>'
  } > "$game/!langs/de/properties/strings.xml"
  sed -i 's/^Garden.statusTime = 4000$/Garden.statusTime = 600000/' "$game/scripts/game_engine/garden/window.lua"
  grep -q "statusTime = 600000" "$game/scripts/game_engine/garden/window.lua" || fail "the message's time was not set"
  cat >> "$game/scripts/game_engine/garden/window.lua" << 'EOF'

local status = Garden.Status
function Garden.Status(text, ms)
  status(text, ms)
  if text == "" then return end
  local ids = { "scene", "list_title", "count", "status", "hint_charge", "hint", "menu" }
  for i = 1, 10 do ids[#ids + 1] = "find" .. i end
  local rects = {}
  for _, id in ipairs(ids) do
    local w = Widget(id, kx.gui.CWidget)
    local at, size = w.GetAbsPos(true), w.GetSize()
    rects[#rects + 1] = string.format("%s %d %d %d %d", id, at.X, at.Y, size.X, size.Y)
  end
  Log("message shown; widgets at: " .. table.concat(rects, ", "))
end
EOF
  write_saves "$(saves_of)" '<Profiles current_profile_name="Ann" >
<profile name="Ann" guid="a11" game_guid="" ></profile>
</Profiles>'
}

# The game window's picture, the widgets' rectangles logged blacked out: <file> <ids...>.
masked_shot() {
  local file=$1 id x y w h draw=()
  shift
  shot "$file" 1024 576 0 0
  for id in "$@"; do
    read -r x y w h <<< "$(grep -oE "widgets at: .*" "$log" | tail -1 | grep -oE "(: |, )$id [0-9-]+ [0-9-]+ [0-9]+ [0-9]+" |
      awk '{print $3, $4, $5, $6}')"
    [ -n "${h:-}" ] || fail "the level did not log where $id is"
    draw+=(-draw "rectangle $x,$y $((x + w - 1)),$((y + h - 1))")
  done
  convert "$file" -fill black "${draw[@]}" "$file"
}
labels=(list_title count status hint find1 find2 find3 find4 find5 find6 find7 find8 find9 find10)
moving=(scene hint_charge)
# The masked garden, twice alike a moment apart (the buttons' fades and the message's layout done).
settled() {
  masked_shot "$work/$run.png" "${labels[@]}" "${moving[@]}"
  [ -f "$work/$run-last.png" ] && [ "$(compare -metric AE "$work/$run-last.png" "$work/$run.png" null: 2>&1 || true)" = 0 ] &&
    return 0
  cp "$work/$run.png" "$work/$run-last.png"
  sleep 0.5
  return 1
}

# Each copy started in German on a player's first game: the garden, then a click on the locked chest for its message,
# the pointer then off the scene and the buttons.
for run in short half; do
  german_copy "$run"
  game_wrapper="env LC_ALL=de_DE.UTF-8" start_copy "$game"
  wait_log "main menu on screen"
  at 512 177
  wait_log "scene garden on screen"
  at 484 355
  wait_log "message shown"
  python3 "$here/fake_input.py" move $((wx + 40)) $((wy + 540))
  wait_until "the garden with the chest's message to settle" settled
  masked_shot "$work/$run-labels.png" "${moving[@]}"
  close_game
done

run=half
for id in 101 120 121 125; do
  grep -qF "no string $id in !langs/de/properties/strings.xml" "$log" ||
    fail "the missing string $id was not named with the German file: $(grep -F "no string" "$log" | head -3)"
done
# The labels' own rectangles differ (their texts do); nothing outside them may.
outside=$(differing_pixels "$work/short.png" "$work/half.png" 2)
[ "${outside:-1}" = 0 ] || fail "$outside pixels outside the labels differ from the copy with short texts"
# Inside them the two differ: the placeholders and the long message were drawn.
inside=$(differing_pixels "$work/short-labels.png" "$work/half-labels.png" 2)
[ "${inside:-0}" -ge 1000 ] || fail "only ${inside:-0} pixels of the labels differ: the German texts were not shown"
echo "half translation: the missing ids named with the German file; $inside pixels of the labels differ from the" \
  "short texts', none outside them"
