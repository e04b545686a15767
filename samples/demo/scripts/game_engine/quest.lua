-- The demo's quest rules, run in the level's own state ("qe_level") at every level start. The engine calls the
-- functions below by name: the click road (IsClikThread, quest.SetModifyFlag, quest.SetClickPos, CreateScript,
-- quest.GetModifyFlag, quest.right_click or wrong_click, clear_cursor), the hover calls of cursor_lua_widget and
-- ManageThreads once per frame.

quest = quest or {}

-- Object scripts run as coroutines: CreateScript starts one, ManageThreads resumes the sleeping ones each frame.
local threads = {}

local function Resume(co)
  local ok, err = coroutine.resume(co)
  if not ok then print("demo quest: script error: " .. tostring(err)) end
end

function CreateScript(name, subject)
  local f = _G[name]
  if type(f) ~= "function" then return end
  local co = coroutine.create(function() f(subject) end)
  Resume(co)
  if coroutine.status(co) ~= "dead" then threads[#threads + 1] = co end
end

function ManageThreads()
  for i = #threads, 1, -1 do
    Resume(threads[i])
    if coroutine.status(threads[i]) == "dead" then table.remove(threads, i) end
  end
end

-- A click is taken while no other click's script still runs.
function IsClikThread() return false end
function empty_script_function(self) end
function pre_click_event() end
function post_click_event() end
function wrone_item_click() end
function clear_cursor() end

function quest.SetModifyFlag(flag) quest.modified = flag end
function quest.GetModifyFlag() return quest.modified end
function quest.SetClickPos(pos) quest.click = pos end
function quest.SetScriptObject(object) quest.object = object end

cursor_lua_widget = {}
function cursor_lua_widget.SetGameCursor(id) quest.over = id end
function cursor_lua_widget.DropGameCursor() quest.over = nil end
function cursor_lua_widget.AllowChangeCursor() end

function quest.StartLevel(window, level, id, settings, text1, text2, flag)
  local strip = __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget)
  quest.inventory = strip.GetObjectsBox()
  quest.found, quest.missed = 0, 0
  -- In play the areas are clickable but not drawn (their outlines are the editor's), and the hint of what the
  -- pointer rests on shows under the game cursor in the demo's own font.
  level.SetShowChildSceneAreas(false)
  qe.g_Cursor.Instance().SetHintFont("basefont")
  print("demo quest: level " .. id .. " started, " .. level.EnumScenes() .. " scene(s)")
  return 1
end

-- The objects to find are the ones with a click script: the backdrop has none.
function quest.ShowScene(scene)
  quest.total = 0
  local objects = scene.GetObjects()
  while not objects.IsEnd() do
    if objects.Get().HasScript() then quest.total = quest.total + 1 end
    objects.Next()
  end
  print("demo quest: scene " .. scene.GetId().c_str() .. " shown, " .. quest.total .. " objects hidden")
end

-- The click script of every hidden object: off the scene, into the inventory strip, a right click.
function quest.Take(self)
  self.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagHidden)
  quest.inventory.InsertObject(self, nil)
  quest.SetModifyFlag(true)
end

function quest.right_click(pos)
  quest.found = quest.found + 1
  print(string.format("demo quest: found %s at %d,%d (%d of %d)", quest.object.GetFullId().c_str(), pos.X, pos.Y,
    quest.found, quest.total))
  if quest.found == quest.total then print("demo quest: every object found") end
end

function wrong_click(pos)
  quest.missed = quest.missed + 1
  print(string.format("demo quest: nothing at %d,%d", pos.X, pos.Y))
end

function quest.OnClose()
  print("demo quest: closed with " .. tostring(quest.found) .. " found")
  return true
end
