-- The level's rules, run in the level's own state ("qe_level") at every level start. The engine calls the functions
-- below by name (docs/making-games.md lists them all): a level that leaves one out is told so once in
-- the log when it starts.

quest = quest or {}
Room = {}
Room.targets = { "coin", "cup", "feather" }

local function Log(text)
  kx.diag.LogA("minimal", kx.diag.LogInfo, text)
end

local Hidden, Disable = qe.CBaseSceneObject.ObjectFlagHidden, qe.CBaseSceneObject.ObjectFlagDisable

-- Work for the next frames: a click script must not replace the window it was clicked in.
local pending = {}
function ManageThreads()
  local now = pending
  pending = {}
  for _, job in ipairs(now) do job() end
end
-- An object's click script, by the name of the function the engine made of its s1.
function CreateScript(name, subject)
  local f = _G[name]
  if type(f) == "function" then f(subject) end
end
function IsClikThread() return false end
function empty_script_function(self) end
function pre_click_event() end
function post_click_event() end
function wrone_item_click() end
function clear_cursor() end

-- A click on an object runs its script; unless the script calls quest.SetModifyFlag(true), the click then also
-- counts as a miss (wrong_click) instead of quest.right_click.
function quest.SetModifyFlag(flag) quest.modified = flag end
function quest.GetModifyFlag() return quest.modified end
function quest.SetClickPos(pos) quest.click = pos end
function quest.SetScriptObject(object) quest.object = object end
function quest.right_click(pos) end
-- pos counts from the corner of the game's window (design units), not from the scene's.
function wrong_click(pos)
  Log(string.format("nothing at %d,%d", pos.X, pos.Y))
end

cursor_lua_widget = {}
function cursor_lua_widget.SetGameCursor(id) end
function cursor_lua_widget.DropGameCursor() end
function cursor_lua_widget.AllowChangeCursor() end

local function Text(id)
  local text = kx.misc.g_StringTable.Instance().GetString(id)
  return text and tostring(text) or ("#" .. id)
end

local function SetLabel(id, text)
  local w = Room.window and Room.window.GetWidget(id, true).get()
  local label = w and __cast(w, kx.gui.CLabelWidget)
  if label then label.SetText(text) end
end

-- The find list: what is left to find, and how many were found.
local function ShowList()
  local row, found = 1, 0
  for _, id in ipairs(Room.targets) do
    if Room.found[id] then
      found = found + 1
    else
      SetLabel("find" .. row, Text(tonumber(Room.objects[id].GetHint().c_str())))
      row = row + 1
    end
  end
  for i = row, #Room.targets do SetLabel("find" .. i, "") end
  SetLabel("count", string.format("%d of %d", found, #Room.targets))
  return found
end

function quest.StartLevel(window, level, id, settings, text1, text2, flag)
  Room.window, Room.found, Room.objects = window, {}, {}
  Log("level " .. id .. " started")
  return 1
end

-- The scene's "script" in quest.xml calls this when the scene shows.
function quest.ShowScene(scene)
  local walk = scene.GetObjects()
  while not walk.IsEnd() do
    local object = walk.Get()
    Room.objects[object.GetId().c_str()] = object
    walk.Next()
  end
  ShowList()
  Log("scene " .. scene.GetId().c_str() .. " shown")
end

-- Back to the title menu in place of the level's window.
local function BackToTitle()
  local main = Room.window and Room.window.GetParentWindow()
  if not main then return end
  local settings = kx.core.g_Application.GetSettings()
  local group = settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", "title_menu", false)
  local menu = kx.gui.CWindow()
  menu.Load(group, settings.GetChild("GUITemplates", false))
  menu.UpdateLayout()
  local size, screen = menu.GetSize(), main.GetSize()
  menu.SetOffset(math.floor((screen.X - size.X) / 2), math.floor((screen.Y - size.Y) / 2))
  main.RemoveChildWindow()
  main.AddChildWindow(menu)
  Room.window = nil
  Log("back at the title")
end

-- s1 of each thing to find.
function quest.Find(self)
  local id = self.GetId().c_str()
  if Room.found[id] then return end
  Room.found[id] = true
  self.RaiseObjectFlag(Hidden + Disable)
  quest.SetModifyFlag(true)
  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2)
  local found = ShowList()
  Log(string.format("found %s (%d of %d)", id, found, #Room.targets))
  if found == #Room.targets then
    Log("all found")
    pending[#pending + 1] = BackToTitle
  end
end

-- When the game ends after the level was opened, also from the title (a boolean: true).
function quest.OnClose()
  Log("closed")
  return true
end
