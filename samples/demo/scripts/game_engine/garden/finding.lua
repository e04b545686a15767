-- Finding: a click on a thing, the key, the chest and the shed's close-up, and a click that finds nothing.

local common = require("scripts.game_engine.garden.common")
local progress = require("scripts.game_engine.garden.progress")
local Log, Now, Text, Hidden, Disable, Start, Animate, LogWhenSettled = common.Log, common.Now, common.Text,
  common.Hidden, common.Disable, common.Start, common.Animate, common.LogWhenSettled
local Bit, IsFound, CountFound = progress.Bit, progress.IsFound, progress.CountFound

Garden.missWindow, Garden.missCount, Garden.lockTime = 2000, 3, 4000

-- A clip object of the scene (properties/quest.xml: "find_effect", "miss_effect", drawn over everything and answering
-- no click) played from its start at (x, y) of the scene, then hidden again after ms. A second play before the end
-- moves it: the first play's thread leaves it to the second.
local plays = {}
local function PlayAt(id, x, y, ms)
  local object = Garden.Object(id)
  local effect = object and __cast(object, qe.CClipObject)
  if not effect then return end
  local play = (plays[id] or 0) + 1
  plays[id] = play
  effect.SetPos(kx.misc.FloatVector(x, y))
  local clip = effect.GetClip()
  clip.Stop()
  clip.SetTime(0)
  clip.Play()
  effect.ClearObjectFlag(Hidden)
  Start(function()
    Animate(ms, function() end)
    if plays[id] == play then effect.RaiseObjectFlag(Hidden) end
  end)
end

-- Where a point of the scene is on the level window, for the log (the tests look there).
local function WindowPoint(x, y)
  local scene = Garden.window and Garden.window.GetWidget("scene", true).get()
  local at = scene and scene.GetAbsPos(true)
  return math.floor(x + (at and at.X or 0)), math.floor(y + (at and at.Y or 0))
end

Garden.findTime, Garden.missTime = 1900, 2900

-- The found thing rises, grows a little and fades out over most of a second while a golden ring opens and sparks
-- burst where it lay; the list loses its name at once.
local function FoundEffect(object)
  local size, pos = object.GetSize(), object.GetPos()
  PlayAt("find_effect", pos.X, pos.Y, Garden.findTime)
  local x, y = WindowPoint(pos.X, pos.Y)
  Log(string.format("find effect at %d,%d", x, y))
  local grown = false
  Animate(900, function(t)
    -- A quarter of a second in, the ring has opened to half its size at full strength: the log says so for whoever
    -- takes its picture (the README's, from the play-through test).
    if not grown and t >= 250 / 900 then
      grown = true
      Log(string.format("find effect grown at %d,%d", x, y))
    end
    object.SetTransparency(1 - t * t)
    object.SetPos(kx.misc.FloatVector(pos.X, pos.Y - 36 * t))
    object.SetSize(kx.misc.FloatVector(size.X * (1 + 0.4 * t), size.Y * (1 + 0.4 * t)))
  end)
  object.SetTransparency(-1)
  object.SetSize(size)
  object.SetPos(pos)
end

function quest.Find(self)
  local id = self.GetId().c_str()
  -- In the shed only its own things answer; in the garden, only the garden's.
  if Garden.closeup ~= (id == "candle") or IsFound(id) then return end
  Garden.found = Garden.found + Bit(id)
  self.RaiseObjectFlag(Hidden + Disable)
  self.SetTransparency(1)
  Start(FoundEffect, self)
  Garden.HideHint()
  quest.SetModifyFlag(true)
  kx.core.g_Application.GetAudioManager().Play("found", -2, -2, -2, -2, -2)
  Garden.ShowList()
  Log(string.format("found %s (%d of %d)", id, CountFound(), #Garden.targets))
  if CountFound() == #Garden.targets then
    Garden.Complete()
  else
    Garden.Save("found " .. id)
  end
end

function quest.TakeKey(self)
  if Garden.closeup or Garden.key ~= 0 then return end
  Garden.key = 1
  self.RaiseObjectFlag(Hidden)
  self.SetColor(kx.graphics.Color(0xFFFFFFFF))
  quest.inventory.InsertObject(self, nil)
  quest.SetModifyFlag(true)
  Garden.Status(Text(127))
  Log("the key is in the inventory")
  Garden.Save("key")
end

-- The chest cross-fades from closed to open and shows the gem; at once when the level resumes.
function Garden.OpenChest(atOnce)
  local closed, open, gem = Garden.Object("chest_closed"), Garden.Object("chest_open"), Garden.Object("gem")
  Garden.Area("chest").RaiseObjectFlag(Disable)
  local show = function()
    closed.RaiseObjectFlag(Hidden)
    closed.SetTransparency(-1)
    open.ClearObjectFlag(Hidden)
    open.SetTransparency(-1)
    if not IsFound("gem") then gem.ClearObjectFlag(Hidden + Disable) end
  end
  if atOnce then return show() end
  open.SetTransparency(0)
  closed.SetTransparency(1)
  open.ClearObjectFlag(Hidden)
  Start(function()
    Animate(600, function(t)
      closed.SetTransparency(1 - t)
      open.SetTransparency(t)
    end)
    show()
  end)
end

function quest.UseKey(self)
  if Garden.closeup then return end
  -- The locked chest answers with its message: a click on it is no miss.
  quest.SetModifyFlag(true)
  if Garden.key ~= 1 then
    Garden.Status(Text(123))
    return
  end
  -- The inventory knows its things by their full id, "scene/object".
  local key = Garden.Object("key")
  quest.inventory.RemoveObject(kx.StringA88(Garden.scene.GetId().c_str() .. "/" .. key.GetId().c_str()))
  Garden.key = 2
  Garden.OpenChest(false)
  quest.SetModifyFlag(true)
  Garden.Status(Text(124))
  Log("the key opened the chest")
  Garden.Save("chest")
end

-- The shed's close-up lies over the garden, which its picture dims; the garden's objects and areas wait under it, out of
-- reach, until it closes.
local closeupParts = { "closeup", "candle", "closeup_close" }
Garden.closeupRect = { x = 120, y = 70, width = 400, height = 260 }

function Garden.ShowCloseup(open)
  Garden.closeup = open
  for _, id in ipairs(closeupParts) do
    local object = Garden.Object(id)
    if open and (id ~= "candle" or not IsFound("candle")) then
      object.ClearObjectFlag(Hidden)
    else
      object.RaiseObjectFlag(Hidden)
    end
  end
  Garden.Object("closeup").RaiseObjectFlag(Disable)
  for _, id in ipairs(Garden.targets) do
    local object = Garden.Object(id)
    if id ~= "candle" and object and not IsFound(id) and not object.ReadObjectFlag(Hidden) then
      if open then object.RaiseObjectFlag(Disable) else object.ClearObjectFlag(Disable) end
    end
  end
  local key = Garden.Object("key")
  if key and Garden.key == 0 then
    if open then key.RaiseObjectFlag(Disable) else key.ClearObjectFlag(Disable) end
  end
  for _, id in ipairs({ "chest", "door" }) do
    local area = Garden.Area(id)
    if open or (id == "chest" and Garden.key == 2) then area.RaiseObjectFlag(Disable) else area.ClearObjectFlag(Disable) end
  end
end

function quest.OpenCloseup(self)
  if Garden.closeup then return end
  Garden.ShowCloseup(true)
  quest.SetModifyFlag(true)
  Log("the shed is open")
  LogWhenSettled("shed")
  Garden.Save("shed")
end

function quest.CloseCloseup(self)
  if not Garden.closeup then return end
  Garden.ShowCloseup(false)
  quest.SetModifyFlag(true)
  Log("the shed is closed")
  Garden.Save("garden")
end

function quest.right_click(pos) end

-- Misses: three within two seconds lock the cursor for four. A click on the dimmed garden behind the open close-up
-- is no miss: the player only looked away from it.
function wrong_click(pos)
  if Garden.closeup then
    local x, y, r = Garden.ScenePoint(pos)
    r = Garden.closeupRect
    if x < r.x or y < r.y or x >= r.x + r.width or y >= r.y + r.height then return end
  end
  local now = Now()
  local recent = {}
  for _, at in ipairs(Garden.misses) do
    if now - at < Garden.missWindow then recent[#recent + 1] = at end
  end
  recent[#recent + 1] = now
  Garden.misses = recent
  kx.core.g_Application.GetAudioManager().Play("miss", -2, -2, -2, -2, -2)
  local x, y = Garden.ScenePoint(pos)
  PlayAt("miss_effect", x, y, Garden.missTime)
  Log(string.format("nothing at %d,%d", pos.X, pos.Y))
  if #recent >= Garden.missCount then
    Garden.lockedUntil = now + Garden.lockTime
    Garden.misses = {}
    Garden.Status(Text(122), Garden.lockTime)
    Log("the cursor is locked")
  end
end
