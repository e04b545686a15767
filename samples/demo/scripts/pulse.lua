-- A clip driven by the script: the demo's pulsing ring (declared in properties/clips.xml), loaded through
-- kx.misc.anim, glides back and forth along a Bezier arc in the bottom-left corner of the design screen, below the
-- showcase's menu.
local FV = kx.misc.FloatVector
local from, to, control1, control2 = FV(60, 520), FV(240, 520), FV(100, 470), FV(200, 470)
local clip
local failed = false
local step = 0

local function Load()
  clip = kx.misc.anim.CClip()
  if not clip.Load(kx.StringA88("demo_pulse"), true) then
    kx.diag.LogA("demo", kx.diag.LogWarning, "the clip demo_pulse is not declared")
    failed, clip = true, nil
    return
  end
  local ring = clip.FindObject("ring")
  local line = FormatString("script clip %s, period %d ms", std.wstring("demo_pulse"), ring and ring.GetPeriodTime() or -1)
  kx.diag.LogA("demo", kx.diag.LogInfo, T_(line).c_str())
end

function DrawPulse(renderer)
  if not clip and not failed then
    Load()
  end
  if clip then
    -- Four seconds one way at 60 frames a second, then back.
    step = (step + 1) % 480
    local t = step < 240 and step / 240 or (480 - step) / 240
    clip.SetPos(kx.misc.GetBezierPos(from, to, control1, control2, t))
    clip.Update()
    clip.Draw(renderer)
  end
end
