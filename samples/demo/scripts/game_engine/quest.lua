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
-- The rules are in parts, one concern each, in scripts/game_engine/garden/, each a Lua module that require runs once
-- in this state (from the game's folder, as the main state's scripts/main.lua requires its own). The first three give
-- the helpers they share with the others in the table they return; a part takes what it uses of them with a require
-- of its own. The others add the level's handlers to the tables the engine calls (Garden, quest, Puzzle).
--   common.lua    the log, the clock, texts, the profile, script threads, widgets; the click road and the cursor
--   places.lua    where each thing may hide, the draw for a new game, each thing put in its place
--   progress.lua  what the player has done, saved in the profile and read back
--   window.lua    the level's start, the scene as the profile left it, the list, the window's handlers
--   finding.lua   a click on a thing, the key, the chest, the shed's close-up, and a miss
--   hint.lua      the hint
--   puzzle.lua    the sliding puzzle after the last thing is found
-- A part that is missing or fails as it runs stops this file with its error: the level does not start half made.

quest = quest or {}
Garden = Garden or {}

require("scripts.game_engine.garden.common")
require("scripts.game_engine.garden.places")
require("scripts.game_engine.garden.progress")
require("scripts.game_engine.garden.window")
require("scripts.game_engine.garden.finding")
require("scripts.game_engine.garden.hint")
require("scripts.game_engine.garden.puzzle")
