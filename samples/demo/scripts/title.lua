-- The title drawn by the script through kx.graphics: the banner and the title line in the title font, the
-- pulsing ring again as a tinted copy that cycles its colour, and a fountain of sparks the script creates, moves
-- and stops and restarts every few seconds. Everything is made on the first frame, once the renderer draws.
local G = kx.graphics
local title = {}

local function Make(app)
  title.font = app.GetFontManager().GetItem("title")
  title.banner = G.CImage("demo_banner")
  title.clip = kx.misc.anim.CClip()
  if not title.clip.Load(kx.StringA88("demo_pulse"), true) then
    title.clip = nil
  end
  -- The fountain runs on a timer of its own, which the particle system takes over and removes with itself.
  title.sparks = G.CParticleSystem(app.GetTimeManager().AttachTimer(nil))
  if not title.sparks.LoadById("demo_fountain") then
    title.sparks = nil
  end
  title.frame = 0
  print(string.format("demo: title font %s, %d pixels high; banner %s; sparks %s",
    title.font and app.GetFontManager().GetItemId(title.font) or "missing", title.font and title.font.PixHeight or 0,
    title.banner.GetTexture() and "shown" or "missing", title.sparks and "flowing" or "missing"))
end

-- A colour going round the hue circle over four seconds at 60 frames a second.
local function Cycle(frame)
  local t = (frame % 240) / 240 * 3
  local up = math.floor(255 * (t % 1))
  if t < 1 then return G.Color(255 - up, up, 0) end
  if t < 2 then return G.Color(0, 255 - up, up) end
  return G.Color(up, 0, 255 - up)
end

local function DrawTitle(renderer)
  if not title.frame then
    Make(kx.core.g_Application)
  end
  title.frame = title.frame + 1
  local text = std.wstring("kx demo: hidden objects")
  if title.banner.GetTexture() then
    local size = title.banner.GetTextureSize()
    title.banner.SetColor(G.Color(200, 255, 255, 255))
    title.banner.Draw(renderer, (1024 - size.X) / 2, 8)
  end
  if title.font then
    -- Centred on the banner by its measured width (alignment 2: (x, y) is the top left corner): a dark shadow one
    -- pixel down and right, then the text in the font's colour.
    local left = (1024 - title.font.GetStringWidth(text)) / 2
    renderer.RenderString(title.font, text, left + 1, 25, 2, 2, 0, 0xC0000000, 0)
    renderer.RenderString(title.font, text, left, 24, 2, 2, 0, G.Color(), 0)
  end
  if title.clip then
    title.clip.SetPos(kx.misc.FloatVector(150, 50))
    title.clip.SetColor(Cycle(title.frame) * G.Color(255, 255, 255))
    title.clip.Update()
    title.clip.Draw(renderer)
  end
  if title.sparks then
    -- Five seconds on, two seconds off: the sparks already in the air fall out while the emitter rests.
    local flags = title.sparks.GetFlags()
    local resting = (title.frame % 420) >= 300
    local stopped = flags % (2 * G.CParticleSystem.IsStopEmit) >= G.CParticleSystem.IsStopEmit
    if resting ~= stopped then
      title.sparks.SetFlags(flags + (resting and 1 or -1) * G.CParticleSystem.IsStopEmit)
    end
    title.sparks.SetLocation(512, 190)
    title.sparks.Update()
    renderer.SetBlendMode(G.BlendAdditive)
    title.sparks.Render(renderer)
    renderer.SetBlendMode(G.BlendNormal)
  end
end

-- The title goes over whatever the rest of the scripts draw.
-- A dialog of the game over the main menu keeps the screen's middle to itself.
local DrawBelow = OnDraw
function OnDraw(renderer)
  if DrawBelow then DrawBelow(renderer) end
  if not (Game and Game.dialog) then DrawTitle(renderer) end
end
