-- A quest script that records every call the engine makes into it, in order, as text lines in `calls`.
calls = {}
local function rec(s) calls[#calls + 1] = s end
function Calls() local t = table.concat(calls, "\n") calls = {} return t end

quest = quest or {}
click_thread = false
function IsClikThread() rec("IsClikThread") return click_thread end
function quest.StartLevel(window, level, id, settings, t1, t2, flag)
  rec("StartLevel " .. id .. " " .. level.GetId().c_str() .. " " .. tostring(flag))
  return 7
end
function quest.SetModifyFlag(f) rec("SetModifyFlag " .. tostring(f)) modified = f end
function quest.GetModifyFlag() rec("GetModifyFlag") return modified end
function quest.SetClickPos(p) rec(string.format("SetClickPos %d %d", p.X, p.Y)) end
function quest.SetScriptObject(o) rec("SetScriptObject " .. o.GetFullId().c_str()) end
function quest.right_click(p) rec(string.format("right_click %d %d", p.X, p.Y)) end
-- A closed scene's widget is the scripts' to remove, as the game's quest.lua does.
local function scene_of(w) return w.GetScene().GetId().c_str() end
function quest._OnCloseScene(w, a)
  rec("_OnCloseScene " .. scene_of(w) .. " " .. tostring(a) .. " dead " .. tostring(w.IsDead()))
  w.AddFlags(kx.gui.CBaseWidget.FlagDead)
end
function quest.OnCloseScene(w, a) rec("OnCloseScene " .. scene_of(w) .. " " .. tostring(a)) end
function quest.OnLevelChanged() rec("OnLevelChanged") end
-- The thread starts at once here: its first steps are part of the recorded road.
function CreateScript(name, o) rec("CreateScript " .. name .. " " .. o.GetFullId().c_str()) _G[name](o) end
function ManageThreads() end
function wrong_click(p) rec(string.format("wrong_click %d %d", p.X, p.Y)) end
function clear_cursor() rec("clear_cursor") end
function pre_click_event() rec("pre_click_event") end
function post_click_event() rec("post_click_event") end
function wrone_item_click() end
cursor_lua_widget = {}
-- The pointer takes the look hover_look names over what the focus comes to (nil: the look is left alone).
function cursor_lua_widget.SetGameCursor(id)
  rec("SetGameCursor " .. id)
  if hover_look then kx.gui.g_Cursor.Instance().SetCursor(hover_look) end
end
function cursor_lua_widget.DropGameCursor() rec("DropGameCursor") end
function cursor_lua_widget.AllowChangeCursor() rec("AllowChangeCursor") end

function SetInventory(box) inventory = box end
-- Taking a hidden object: off the scene, into the inventory, a right click.
function quest.Take(self)
  rec("Take " .. self.GetFullId().c_str())
  self.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
  inventory.InsertObject(self, nil)
  quest.SetModifyFlag(true)
end
