-- The workshop's rules, in the level's own state ("qe_level"): five things to find, two of them on a shelf seen
-- close, one locked away behind a puzzle, and a hint that comes back 5 s of the game's time after each use. What is
-- found is kept in the player's profile and read back at the next start. The log lines with "at" give the places
-- to click, in the window's units.

quest = quest or {}
Workshop, Lock = {}, {}

local function Log(text)
  kx.diag.LogA("workshop", kx.diag.LogInfo, text)
end
local function LogAt(what, at)
  Log(string.format("%s at %d %d", what, math.floor(at.X + 0.5), math.floor(at.Y + 0.5)))
end
-- A widget's centre on the game's screen.
local function Centre(widget)
  local corner, size = widget.GetAbsPos(true), widget.GetSize()
  return kx.misc.FloatVector(corner.X + size.X / 2, corner.Y + size.Y / 2)
end

local Hidden, Disable = qe.CBaseSceneObject.ObjectFlagHidden, qe.CBaseSceneObject.ObjectFlagDisable
local things = { "cup", "coin", "key", "ring", "quill" } -- the hint points at the first left in the scene
local code = { 3, 1, 2 }
local HintWait = 5000
local clock = kx.core.g_Application.GetTimeManager()
local audio = kx.core.g_Application.GetAudioManager()
local strings = kx.misc.g_StringTable.Instance()

-- Work for the next frame, run by ManageThreads: a click's script does not open or close what it was clicked in.
local later = {}
local function Later(job) later[#later + 1] = job end

-- What the engine calls around every click, every frame and at the level's start, as the page gives it; a miss is
-- logged, and ManageThreads runs the next frame's work.
kx.lua.CLua.GetLua("qe_level").LoadScript("scripts/game_engine/calls.lua")
function wrong_click(pos)
  Log(string.format("missed at %d %d", pos.X, pos.Y))
end
function ManageThreads()
  local jobs = later
  later = {}
  for _, job in ipairs(jobs) do job() end
end

-- The progress lives in the player's profile alone: a variable of 1 for each thing found and for the open lock box.
local function Profile() return game.g_ProfileManager.Instance().GetCurrentProfile() end
local function Kept(name) return Profile().GetVariableValue(name) == 1 end
local function Keep(name) Profile().SetVariableValue(name, 1) end
local function IsFound(id) return Kept("found_" .. id) end

local function Thing(id)
  return Workshop.level.GetSceneById("workshop").FindObjectById(id, true, false) or
    Workshop.level.GetSceneById("shelf").FindObjectById(id, true, false)
end

local function FoundList()
  local found = {}
  for _, id in ipairs(things) do
    if IsFound(id) then found[#found + 1] = id end
  end
  return found
end
local function CountFound() return #FoundList() end

local function ShowCount()
  local label = __cast(Workshop.window.GetWidget("count", true).get(), kx.gui.CLabelWidget)
  label.SetText(string.format("%d of %d", CountFound(), #things))
end

local function SetAmbience(volume)
  audio.SetGroupVolume("ambience", volume)
  Log(string.format("ambience volume %d", audio.GetGroupVolume("ambience")))
end

-- The hint's button waits HintWait of the game's time; its caption counts the seconds down.
local function RechargeHint()
  Workshop.hint_at = clock.GetAppTime() + HintWait
  Workshop.hint_ready = false
  Workshop.hint.DisableButton(true)
end

-- Each line carries the game's time it was made at: the log's own stamps are the machine's clock, which a loaded
-- machine's late frames put at any distance from the game's.
function Workshop.DoUpdate(window)
  if Workshop.hint_ready or Workshop.done then return end
  local now = clock.GetAppTime()
  local left = Workshop.hint_at - now
  local caption = left > 0 and string.format("Hint in %d s", math.ceil(left / 1000)) or "$8"
  if caption == Workshop.caption then return end
  Workshop.caption = caption
  Workshop.hint.SetText(caption)
  if left > 0 then
    Log(string.format("hint button: %s (game time %d ms)", caption, now))
  else
    Workshop.hint_ready = true
    Workshop.hint.DisableButton(false)
    Log(string.format("hint ready: %s (game time %d ms)", Workshop.hint.GetText(), now))
  end
end

local function ShowHint()
  for _, id in ipairs(things) do
    local thing = Workshop.level.GetSceneById("workshop").FindObjectById(id, true, false)
    if thing and not IsFound(id) and not thing.ReadObjectFlag(Hidden) then
      LogAt("hint: " .. id, Workshop.scene.GetAbsPos(true) + thing.GetPos())
      RechargeHint()
      return
    end
  end
  Log("hint: nothing left in the scene")
end

function Workshop.OnChildAction(window, action, child)
  if action == "pressed" and child.GetId().c_str() == "hint" then ShowHint() end
end

local function Complete()
  Workshop.done = true
  Log("level complete")
  Log("progress saved: " .. tostring(game.g_ProfileManager.Instance().Save()))
  Later(function() kx.core.g_Application.Stop() end)
end

-- The progress of an earlier start, as the profile kept it: what was found is gone from the scenes, and an open
-- lock box has given up its key.
local function ReadBack()
  local found = FoundList()
  for _, id in ipairs(found) do Thing(id).RaiseObjectFlag(Hidden + Disable) end
  Workshop.unlocked = Kept("unlocked")
  if Workshop.unlocked and not IsFound("key") then Thing("key").ClearObjectFlag(Hidden + Disable) end
  Log(string.format("read back: %d of %d found (%s), lock box %s", #found, #things, table.concat(found, " "),
    Workshop.unlocked and "open" or "shut"))
end

function quest.StartLevel(window, level, id, settings, text1, text2, flag)
  Workshop.window, Workshop.level = window, level
  Workshop.scene = __cast(window.GetWidget("scene", true).get(), qe.CSceneWidget)
  Workshop.hint = __cast(window.GetWidget("hint", true).get(), kx.gui.CButtonWidget)
  level.SetShowChildSceneAreas(false)
  qe.g_Cursor.Instance().SetHintFont("basefont")
  ReadBack()
  ShowCount()
  LogAt("scene", Workshop.scene.GetAbsPos(true))
  LogAt("hint button", Centre(Workshop.hint))
  Log(string.format("sound volume %d, a group nothing set %d", audio.GetGroupVolume("sound"),
    audio.GetGroupVolume("nothing")))
  SetAmbience(40)
  Log("drip started: " .. tostring(audio.Play("drip", -2, -2, -2, -2, -2) ~= 0))
  RechargeHint()
  Log("level " .. id .. " started")
  if CountFound() == #things then
    Log("level complete before")
    Workshop.done = true
    Later(function() kx.core.g_Application.Stop() end)
  end
  return 1
end

-- s1 of each thing: its name is its hint, a $ reference of strings.xml.
function quest.Find(self)
  quest.SetModifyFlag(true)
  local id = self.GetId().c_str()
  if IsFound(id) then return end
  Keep("found_" .. id)
  self.RaiseObjectFlag(Hidden + Disable)
  audio.Play("found", -2, -2, -2, -2, -2)
  ShowCount()
  local name = tostring(strings.FormatByStringsID(self.GetHint()))
  Log(string.format("found %s: %s (%d of %d)", id, name, CountFound(), #things))
  if CountFound() == #things then Complete() end
end

-- The scenes' scripts (quest.xml).
function quest.ShowScene(scene)
  Log("scene " .. scene.GetId().c_str() .. " shown")
end

function quest.ShowShelf(scene)
  Log("shelf " .. scene.GetId().c_str() .. " shown")
end

-- The lock box: a puzzle window over the level's window, whose wheels turn with each press.
function quest.OpenLock(self)
  quest.SetModifyFlag(true)
  if Workshop.unlocked or Workshop.lock then return end
  Later(function()
    local settings = kx.core.g_Application.GetSettings()
    local group = settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", "lock", false)
    local lock = kx.gui.CWindow()
    lock.Load(group, settings.GetChild("GUITemplates", false))
    lock.UpdateLayout()
    lock.SetOffset(200, 200)
    Workshop.window.AddChildWindow(lock)
    Workshop.lock, Lock.wheels = lock, { 0, 0, 0 }
    Log("lock box opened")
    -- Placed once it has joined the level's window.
    Later(function()
      for _, id in ipairs({ "wheel1", "wheel2", "wheel3", "open" }) do
        LogAt(id, Centre(lock.GetWidget(id, true).get()))
      end
    end)
  end)
end

function Lock.OnChildAction(window, action, child)
  if action ~= "pressed" then return end
  local id = child.GetId().c_str()
  local wheel = tonumber(id:match("^wheel(%d)$"))
  if wheel then
    Lock.wheels[wheel] = (Lock.wheels[wheel] + 1) % 10
    __cast(child, kx.gui.CButtonWidget).SetText(tostring(Lock.wheels[wheel]))
    Log(string.format("%s shows %s", id, __cast(child, kx.gui.CButtonWidget).GetText()))
  elseif id == "open" then
    local tried = table.concat(Lock.wheels, " ")
    if tried ~= table.concat(code, " ") then
      Log("lock: " .. tried .. " does not open it")
      return
    end
    Log("lock: " .. tried .. " opens it")
    window.GetParentWindow().RemoveChildWindow()
    Workshop.lock, Workshop.unlocked = nil, true
    Keep("unlocked")
    local key = Thing("key")
    key.ClearObjectFlag(Hidden + Disable)
    LogAt("key", Workshop.scene.GetAbsPos(true) + key.GetPos())
    SetAmbience(15)
  end
end

-- The shelf seen close: a framed scene widget over the level's scene, with its own two things.
function quest.OpenShelf(self)
  quest.SetModifyFlag(true)
  if Workshop.shelf then return end
  Workshop.shelf = true
  Later(function()
    local templates = kx.core.g_Application.GetSettings().GetChild("GUITemplates", false)
    local shelf = qe.CSceneWidget("shelf", true, templates)
    shelf.SetCloseButtonText("$11")
    shelf.SetScene(Workshop.level.GetSceneById("shelf"))
    Workshop.scene.AddWidget(shelf)
    shelf.GetScene().RunSceneScript()
    Later(function()
      -- The scene's offset is where its own corner lands from the level's scene widget's corner.
      local scene = shelf.GetScene()
      local corner = Workshop.scene.GetAbsPos(true) + scene.GetOffset()
      for _, id in ipairs({ "ring", "quill" }) do
        LogAt(id, corner + scene.FindObjectById(id, true, false).GetPos())
      end
      LogAt("close button", Centre(shelf.GetCloseButton()))
    end)
  end)
end

function quest.OnCloseScene(widget, flag)
  Log("shelf closed: " .. tostring(flag))
  Later(function()
    widget.GetParentWidget().RemoveWidget(widget)
    Workshop.shelf = nil
  end)
end

function quest.OnClose()
  Log("level closed")
  return true
end
