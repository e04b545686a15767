-- What every part of the garden's rules uses: the log, the clock, texts, the profile, the script threads and the
-- level window's widgets; and the engine's calls on the click road and the cursor, which the garden answers
-- alike everywhere. The helpers the other parts use are in the table this file returns.

local function Log(text)
  kx.diag.LogA("garden", kx.diag.LogInfo, text)
end

local function Now()
  return kx.core.g_Application.GetTimeManager().GetAppTime()
end

local function Text(id)
  local text = kx.misc.g_StringTable.Instance().GetString(id)
  return text and tostring(text) or ("#" .. id)
end

local function Profile()
  return game.g_ProfileManager.Instance().GetCurrentProfile()
end

local Hidden, Disable = qe.CBaseSceneObject.ObjectFlagHidden, qe.CBaseSceneObject.ObjectFlagDisable

---------------------------------------------------------------------------------------------------------------
-- Script threads: object scripts and the level's own effects run as coroutines; ManageThreads resumes the
-- sleeping ones each frame. Sleep waits on the application's clock, so an effect lasts as long on a slow machine.
local threads = {}

-- A new level start drops the threads of the one before.
local function ForgetThreads()
  threads = {}
end

local function Resume(co)
  local ok, err = coroutine.resume(co)
  if not ok then Log("script error: " .. tostring(err)) end
end

local function Start(f, ...)
  local args = { ... }
  local co = coroutine.create(function() f(unpack(args)) end)
  Resume(co)
  if coroutine.status(co) ~= "dead" then threads[#threads + 1] = co end
end

function CreateScript(name, subject)
  local f = _G[name]
  if type(f) == "function" then Start(f, subject) end
end

function ManageThreads()
  for i = #threads, 1, -1 do
    Resume(threads[i])
    if coroutine.status(threads[i]) == "dead" then table.remove(threads, i) end
  end
end

-- Calls step(t) with t from 0 to 1 over ms milliseconds of application time, one step a frame.
local function Animate(ms, step)
  local start = Now()
  while true do
    local t = math.min(1, (Now() - start) / ms)
    step(t)
    if t >= 1 then return end
    coroutine.yield()
  end
end

-- A screen of the level is on show once its effects have played out: most of a second of the game's time after it
-- opened. The log says so, for whoever waits to look at it (the play-through test's screenshots). Counted in the
-- game's time, which the effects run on and recorded input never outruns, and never in frames: a slow machine draws
-- fewer frames in that time, and a count of them would end after the recording's next input.
local function LogWhenSettled(what)
  local start = Now()
  Start(function()
    while Now() - start < 800 do coroutine.yield() end
    Log(what .. " on screen")
  end)
end

-- A click is refused while the cursor is locked after too many misses.
function IsClikThread()
  return Garden.lockedUntil ~= nil and Now() < Garden.lockedUntil
end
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
-- The hand over what answers a click with a name (the door, the chest, the close-up's close), never over a thing
-- that hides: it would give the thing away as a name would.
function cursor_lua_widget.SetGameCursor(id)
  quest.over = id
  if Garden.NameOf(Garden.level and Garden.level.GetFocusedObject()) ~= "" then
    kx.gui.g_Cursor.Instance().SetCursor(kx.gui.CCursor.CursorHand)
  end
end
function cursor_lua_widget.DropGameCursor() quest.over = nil end
function cursor_lua_widget.AllowChangeCursor() end

---------------------------------------------------------------------------------------------------------------
-- The level window's widgets.

local function Widget(id, class)
  local w = Garden.window and Garden.window.GetWidget(id, true).get()
  return w and __cast(w, class)
end

local function SetLabel(id, text)
  local label = Widget(id, kx.gui.CLabelWidget)
  if label then label.SetText(text) end
end

-- The window over the main window in place of the level's (from a thread, not from the level window's handler).
local function Replace(window, id)
  local main = window and window.GetParentWindow()
  if not main then return end
  local settings = kx.core.g_Application.GetSettings()
  local group = settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", id, false)
  local next = kx.gui.CWindow()
  next.Load(group, settings.GetChild("GUITemplates", false))
  next.UpdateLayout()
  local size = next.GetSize()
  next.SetOffset(math.floor((1024 - size.X) / 2), math.floor((576 - size.Y) / 2))
  main.RemoveChildWindow()
  main.AddChildWindow(next)
  Garden.window = nil
end

-- The game's window lost or got back the focus (the player switched to another window, or minimised it): the
-- application's clock stands still while the window is in the background, and the level's time with it, so a
-- player who leaves finds the level where it was, the seconds away not counted; the log says so.
game = game or {}
function game.OnActivate(active)
  Log(active and "the game has the focus again" or "the game lost the focus")
end

-- A child scene closed (the engine's close of a scene widget): the garden has none, so nothing changes.
function quest._OnCloseScene(scene, argument) end
function quest.OnCloseScene(scene, argument) end
function quest.OnLevelChanged() end

return {
  Log = Log, Now = Now, Text = Text, Profile = Profile, Hidden = Hidden, Disable = Disable, Start = Start,
  ForgetThreads = ForgetThreads, Animate = Animate, LogWhenSettled = LogWhenSettled, Widget = Widget,
  SetLabel = SetLabel, Replace = Replace,
}
