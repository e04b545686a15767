-- The hint: a ring for three seconds over one object still to find, or over the way on to those out of sight; it
-- recharges for thirty.

local common = require("scripts.game_engine.garden.common")
local progress = require("scripts.game_engine.garden.progress")
local Log, Now, Hidden, Start, Animate = common.Log, common.Now, common.Hidden, common.Start, common.Animate
local IsFound = progress.IsFound

-- How long the ring pulses; and which showing of it is on (each show and each hide starts a new one), so that the
-- pulse of a ring already hidden stops: a hidden mark that is given a transparency is drawn again.
Garden.hintTime = 3000
local showing = 0

function Garden.HideHint()
  showing = showing + 1
  local mark = Garden.Object("hint_mark")
  if mark then
    mark.RaiseObjectFlag(Hidden)
    mark.SetTransparency(-1)
  end
  Garden.hinted = nil
end

-- What the hint points at: a thing to find the player can reach now, in the part of the level on show; else the
-- next step toward the things out of sight. In the shed that is its candle, then the close-up's close. In the garden
-- the gem waits in the locked chest (the key first, then the chest) and the candle in the shed (the door).
local function Target()
  for _, id in ipairs(Garden.targets) do
    local object = Garden.Object(id)
    if not IsFound(id) and not object.ReadObjectFlag(Hidden) and Garden.closeup == (id == "candle") then
      return object
    end
  end
  if Garden.closeup then return Garden.Object("closeup_close") end
  if not IsFound("gem") and Garden.key < 2 then
    return Garden.Object(Garden.key == 0 and "key" or "chest_closed")
  end
  if not IsFound("candle") then return Garden.Object("door_picture") end
  return nil
end

function Garden.UseHint()
  if Garden.HintWait() > 0 then return end
  local target = Target()
  if not target then return end
  local mark = Garden.Object("hint_mark")
  mark.SetPos(target.GetPos())
  mark.ClearObjectFlag(Hidden)
  Garden.hints = Garden.hints + 1
  Garden.hintReadyAt = Now() + Garden.hintRecharge
  Garden.hinted = target.GetId().c_str()
  Log("hint shows " .. Garden.hinted)
  Garden.Save("hint")
  showing = showing + 1
  local show = showing
  Start(function()
    Animate(Garden.hintTime, function(t)
      if showing == show then mark.SetTransparency(0.6 + 0.4 * math.sin(t * 12)) end
    end)
    if showing == show then Garden.HideHint() end
  end)
end
