-- The hint: a ring over one object still to find, for three seconds; it recharges for thirty.

local common = Garden.common
local Log, Now, Hidden, Start, Animate, IsFound =
  common.Log, common.Now, common.Hidden, common.Start, common.Animate, common.IsFound

function Garden.HideHint()
  local mark = Garden.Object("hint_mark")
  if mark then
    mark.RaiseObjectFlag(Hidden)
    mark.SetTransparency(-1)
  end
  Garden.hinted = nil
end

function Garden.UseHint()
  if Garden.HintWait() > 0 then return end
  local target
  for _, id in ipairs(Garden.targets) do
    local object = Garden.Object(id)
    -- One the player can reach now: visible and in the part of the level on show.
    if not IsFound(id) and not object.ReadObjectFlag(Hidden) and Garden.closeup == (id == "candle") then
      target = object
      break
    end
  end
  if not target then
    -- Nothing in sight: the way on is the key, the chest or the shed.
    target = Garden.key == 0 and Garden.Object("key") or Garden.Object("door_picture")
  end
  local mark = Garden.Object("hint_mark")
  mark.SetPos(target.GetPos())
  mark.ClearObjectFlag(Hidden)
  Garden.hints = Garden.hints + 1
  Garden.hintReadyAt = Now() + Garden.hintRecharge
  Garden.hinted = target.GetId().c_str()
  Log("hint shows " .. Garden.hinted)
  Garden.Save("hint")
  Start(function()
    Animate(3000, function(t) mark.SetTransparency(0.6 + 0.4 * math.sin(t * 12)) end)
    if Garden.hinted then Garden.HideHint() end
  end)
end

common.Share("hint", {})
