-- What the engine calls in a level's state around every click, every frame and at the level's start, as
-- docs/script-reference.md gives it ("The functions a game defines"), read first by each level's quest.lua; a level
-- defines again the ones it has a use for. The levels written from the reference pages share it: their tests copy
-- it into each game.
quest = quest or {}
local function nothing() end
-- A click on a thing: its s1 (quest.xml) runs as the function the engine names, self being the thing. It is a
-- find when it calls quest.SetModifyFlag(true): quest.right_click(pos) follows, else wrong_click(pos).
function CreateScript(name, thing) local run = _G[name]; run(thing) end
function IsClikThread() return false end
function quest.SetModifyFlag(flag) quest.modified = flag end
function quest.GetModifyFlag() return quest.modified end
quest.SetClickPos, quest.SetScriptObject, quest.right_click, wrong_click = nothing, nothing, nothing, nothing
pre_click_event, post_click_event, wrone_item_click, empty_script_function = nothing, nothing, nothing, nothing
clear_cursor = nothing
ManageThreads = nothing
-- The pointer enters a thing (SetGameCursor with its "scene/object" id) and leaves it.
cursor_lua_widget = { SetGameCursor = nothing, DropGameCursor = nothing, AllowChangeCursor = nothing }
game.OnActivate = nothing
