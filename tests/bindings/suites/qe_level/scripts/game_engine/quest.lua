-- The fixture game's quest rules, run in the level's own state ("qe_level") at every level start. Every call the
-- engine makes into them is recorded, in order, in the list level_calls of the suite's state ("main").

quest = quest or {}
local main = kx.lua.CLua.GetLua("main")

function Record(text) main.Run(std.string(string.format("level_calls[#level_calls + 1] = %q", text))) end

local function At(p) return string.format("%d %d", p.X, p.Y) end
local function Id(o) return o and o.GetId().c_str() or "nil" end
-- The engine hands texts over as Lua strings.
local function Text(t) return type(t) == "string" and t or t.c_str() end

-- Object scripts run as coroutines, started at once; ManageThreads resumes the sleeping ones.
local threads = {}
function CreateScript(name, subject)
  Record("CreateScript " .. name .. " " .. Id(subject))
  local co = coroutine.create(function() _G[name](subject) end)
  local ok, err = coroutine.resume(co)
  if not ok then error(err) end
  if coroutine.status(co) ~= "dead" then threads[#threads + 1] = co end
end
function ManageThreads()
  for i = #threads, 1, -1 do
    coroutine.resume(threads[i])
    if coroutine.status(threads[i]) == "dead" then table.remove(threads, i) end
  end
end

click_thread = false
function IsClikThread() Record("IsClikThread") return click_thread end
function empty_script_function(self) Record("empty_script_function " .. Id(self)) end
function pre_click_event() Record("pre_click_event") end
function post_click_event() Record("post_click_event") end
function wrone_item_click() Record("wrone_item_click") end
function wrong_click(p) Record("wrong_click " .. At(p)) end
function clear_cursor() Record("clear_cursor") end

function quest.SetModifyFlag(flag) Record("SetModifyFlag " .. tostring(flag)) quest.modified = flag end
function quest.GetModifyFlag() Record("GetModifyFlag") return quest.modified end
function quest.SetClickPos(p) Record("SetClickPos " .. At(p)) end
function quest.SetScriptObject(o) Record("SetScriptObject " .. Id(o)) end
function quest.right_click(p) Record("right_click " .. At(p)) end
function quest._OnCloseScene(w, flag) Record("_OnCloseScene " .. w.GetSceneId().c_str() .. " " .. tostring(flag)) end
function quest.OnCloseScene(w, flag)
  Record("OnCloseScene " .. w.GetSceneId().c_str() .. " " .. tostring(flag))
  w.AddFlags(kx.gui.CBaseWidget.FlagDead)
end
function quest.OnLevelChanged() Record("OnLevelChanged") end
function quest.OnClose() Record("OnClose") return true end

cursor_lua_widget = {}
function cursor_lua_widget.SetGameCursor(id) Record("SetGameCursor " .. id) end
function cursor_lua_widget.DropGameCursor() Record("DropGameCursor") end
function cursor_lua_widget.AllowChangeCursor() Record("AllowChangeCursor") end

-- The level as the engine starts it: the scene widget of the window shows the scene asked for, the inventory
-- strip shows a box of our own, then the start, level and scene scripts run.
function quest.StartLevel(window, level, id, settings, text1, text2, flag)
  Record(string.format("StartLevel %s %s %s %s %s", level.GetId().c_str(), Text(id), Text(text1), Text(text2),
    tostring(flag)))
  __g_InitScript()
  quest.level = qe.CLevelPtrT(level)
  quest.sceneWidget = __cast(window.GetWidget("scene", true).get(), qe.CSceneWidget)
  quest.box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
  __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget).SetObjectsBox(quest.box.get())
  local scene = level.GetSceneById(Text(id))
  quest.sceneWidget.SetScene(scene)
  level.RunStartLevelScript()
  level.RunLevelScript()
  scene.RunSceneScript()
  return 42
end

-- The key's click script: off the scene into the inventory, a right click.
function quest.Take(self)
  Record("Take " .. Id(self))
  self.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
  quest.box.get().InsertObject(self, nil)
  quest.SetModifyFlag(true)
end

-- The door's click script: the close-up scene in a framed widget over the main scene, closed by its button.
function OpenCloseUp()
  Record("OpenCloseUp")
  local templates = kx.core.g_Application.GetSettings().GetChild("GUITemplates", false)
  local frame = qe.CSceneWidget("closeup_frame", true, templates)
  frame.SetScene(quest.level.get().GetSceneById("closeup"))
  quest.closeup = qe.CSceneWidgetPtrT(frame)
  quest.sceneWidget.AddWidget(quest.closeup)
  quest.modified = true
end

-- The mini-game: its handlers are fields of mg (the widget's group "mg."); OnLoad names them.
mg = {}
mg.loads = 0
function mg.OnLoad(w)
  mg.loads = mg.loads + 1
  Record("mg.OnLoad " .. tostring(w.GetLuaTableName()))
  mg.widget = w
  w.SetOnKeyDownScriptName("OnKeyDown")
  w.SetOnMouseDownScriptName("OnMouseDown")
  w.SetOnPreferredSizeScriptName("OnPreferredSize")
  w.SetOnChildActionScriptName("OnChildAction")
end
-- Key code 65 is the game's own; any other key is left to the widget.
function mg.OnKeyDown(w, key, modifiers, data, broadcast)
  Record("mg.OnKeyDown " .. key .. " " .. tostring(broadcast))
  return key == 65
end
mg.mouse_answer = true
function mg.OnMouseDown(w, p, button, modifiers, broadcast)
  Record("mg.OnMouseDown " .. At(p) .. " " .. button .. " " .. tostring(broadcast))
  return mg.mouse_answer
end
-- The widget comes read-only: its kind is kept for the suite to look at.
function mg.OnPreferredSize(w)
  mg.size_view = __get_typeex(w)
  return kx.misc.FloatVector(10, 500)
end
function mg.OnChildAction(w, action, child) Record("mg.OnChildAction " .. action) end
