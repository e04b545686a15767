-- The level's rules, in the level's own state ("qe_level"). The log lines with "at" give the test the places to
-- click, in the window's units.

quest = quest or {}
Level = {}

local function Log(text)
  kx.diag.LogA("cellar", kx.diag.LogInfo, text)
end
local function LogAt(what, x, y)
  Log(string.format("%s at %d %d", what, math.floor(x + 0.5), math.floor(y + 0.5)))
end

local Hidden, Disable = qe.CBaseSceneObject.ObjectFlagHidden, qe.CBaseSceneObject.ObjectFlagDisable
local targets = { coin = true, cup = true, ring = true }

-- What the engine calls around every click, every frame and at the level's start, as the page gives it; a miss is
-- logged, and ManageThreads runs the next frame's work.
kx.lua.CLua.GetLua("qe_level").LoadScript("scripts/game_engine/calls.lua")
function wrong_click(pos) Log(string.format("nothing at %d,%d", pos.X, pos.Y)) end

-- Work for the next frame: a click script does not change the widgets it was clicked in.
local pending = {}
function ManageThreads()
  local now = pending
  pending = {}
  for _, job in ipairs(now) do job() end
end

local function CountFound()
  local found = 0
  for id in pairs(targets) do
    if Level.found[id] then found = found + 1 end
  end
  return found
end

local function CheckDone()
  local found = CountFound()
  local label = __cast(Level.window.GetWidget("count", true).get(), kx.gui.CLabelWidget)
  label.SetText(string.format("%d of 3", found))
  if found == 3 and Level.used and Level.closed then
    Log("level complete")
    pending[#pending + 1] = function() kx.core.g_Application.Stop() end
  end
end

function quest.StartLevel(window, level, id, settings, text1, text2, flag)
  Level.window, Level.level, Level.found = window, level, {}
  Level.scene = __cast(window.GetWidget("scene", true).get(), qe.CSceneWidget)
  Level.strip = __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget)
  level.SetShowChildSceneAreas(false)
  local at = Level.scene.GetAbsPos(false)
  LogAt("scene", at.X, at.Y)
  at = Level.strip.GetAbsPos(false)
  LogAt("inventory", at.X, at.Y)
  Log("level " .. id .. " started")
  return 1
end

function quest.ShowScene(scene)
  Log("scene " .. scene.GetId().c_str() .. " shown")
end

function quest.Find(self)
  local id = self.GetId().c_str()
  if Level.found[id] then return end
  Level.found[id] = true
  self.RaiseObjectFlag(Hidden + Disable)
  quest.SetModifyFlag(true)
  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2)
  Log("found " .. id)
  CheckDone()
end

-- The feather goes into the inventory; its s4 runs when the player clicks it there.
function quest.Take(self)
  Level.strip.GetObjectsBox().InsertObject(self, nil)
  self.RaiseObjectFlag(Hidden + Disable)
  quest.SetModifyFlag(true)
  Log("took " .. self.GetId().c_str())
end

function quest.TouchChest(self)
  quest.SetModifyFlag(true)
  Log(self.GetId().c_str() .. " is locked")
end

function Level.OnChildAction(window, action, child)
  if action ~= "object_selected" then return end
  local item = __cast(child, qe.CObjectsBoxWidget).GetSelectedObject()
  if item then
    Level.scene.RunIventoryClickScript(item)
  end
end

-- s4 of the feather: a close-up in a framed scene widget of its own.
function quest.UseFeather(self)
  if Level.used then return end
  Level.used = true
  Log("used " .. self.GetId().c_str())
  pending[#pending + 1] = function()
    local templates = kx.core.g_Application.GetSettings().GetChild("GUITemplates", false)
    local closeup = qe.CSceneWidget("closeup", true, templates)
    closeup.SetCloseButtonText("Close")
    closeup.SetScene(Level.level.GetSceneById("closeup"))
    Level.scene.AddWidget(closeup)
    closeup.GetScene().RunSceneScript()
    Level.closeup = closeup
    -- Placed once it is in the scene widget.
    pending[#pending + 1] = function()
      local at = closeup.GetAbsPos(false)
      -- The scene's corner lies inside the frame's insets (12 pixels in the template).
      LogAt("ring", at.X + 12 + 100, at.Y + 12 + 75)
      local button = closeup.GetCloseButton()
      local corner, size = button.GetAbsPos(false), button.GetSize()
      LogAt("close button", corner.X + size.X / 2, corner.Y + size.Y / 2)
    end
  end
end

function quest.ShowCloseup(scene)
  Log("closeup " .. scene.GetId().c_str() .. " shown")
end

function quest.OnCloseScene(widget, flag)
  Log("closeup closed: " .. tostring(flag))
  Level.closed = true
  pending[#pending + 1] = function() widget.GetParentWidget().RemoveWidget(widget) end
  CheckDone()
end

function quest.OnClose()
  Log("closed")
  return true
end
