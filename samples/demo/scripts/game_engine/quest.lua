-- The garden level's rules, run in the level's own state ("qe_level") at every level start. The engine calls by name
-- the functions its parts define: the click road (IsClikThread, quest.SetModifyFlag, quest.SetClickPos,
-- CreateScript, quest.GetModifyFlag, quest.right_click or wrong_click, clear_cursor), the hover calls of
-- cursor_lua_widget and ManageThreads once per frame. The level window's events go to the table Garden.
--
-- Where the player is lives in the current profile's variables, saved at every change and when the game closes,
-- so that Continue after a restart resumes there: "garden_found" (a bit per object of Garden.targets),
-- "garden_key" (0 in the scene, 1 in the inventory, 2 used on the chest), "garden_closeup" (the shed is open),
-- "garden_elapsed" (seconds played), "garden_hint_wait" (milliseconds until the hint is ready), "garden_hints"
-- (hints used), "garden_places" (where each thing hides, see Garden.places), "garden_puzzle" and
-- "garden_puzzle_moves" (the sliding puzzle's tiles and moves while it is under way, 0 before) and "garden_state" (1
-- under way, the sliding puzzle included; 2 once the level complete window has its score).
--
-- The rules are in parts, one concern each, in scripts/game_engine/garden/:
--   common.lua    the log, the clock, texts, the profile, script threads, widgets; the click road and the cursor
--   places.lua    where each thing may hide, the draw for a new game, each thing put in its place
--   progress.lua  what the player has done, saved in the profile and read back
--   window.lua    the level's start, the scene as the profile left it, the list, the window's handlers
--   finding.lua   a click on a thing, the key, the chest, the shed's close-up, and a miss
--   hint.lua      the hint
--   puzzle.lua    the sliding puzzle after the last thing is found

quest = quest or {}
Garden = Garden or {}

-- What the parts share: each part's local helpers that another part uses, handed on by common.Share at the part's
-- end. A part takes them into locals of its own as it starts, so it reads only what the parts before it shared.
local common = { shared = {} }
Garden.common = common

function common.Share(part, names)
  for name, value in pairs(names) do common[name] = value end
  common.shared[part] = true
end

-- A part is read as the engine read this file, from the game's folder or its pack, into this same state. Whoever
-- runs this file elsewhere (a test, from the source tree) may give Garden.ReadPart a reader of its own.
local ReadPart = Garden.ReadPart or function(path)
  kx.lua.CLua.GetLua("qe_level").LoadScript(path)
end

for _, part in ipairs({ "common", "places", "progress", "window", "finding", "hint", "puzzle" }) do
  local path = "scripts/game_engine/garden/" .. part .. ".lua"
  ReadPart(path)
  -- A part missing or stopped by an error would leave the level half made: it does not start.
  if not common.shared[part] then error(path .. " did not load: the level's rules are incomplete", 0) end
end
