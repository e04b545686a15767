-- The game's title over the player's menu, drawn by the script through kx.graphics: the title line in the title
-- font on a dark band stretched to the line's measured width, so the band always holds the whole title. For the
-- engine showcase: the pulsing ring as a tinted copy that cycles its colour, and a fountain of sparks the script
-- creates, moves and stops and restarts every few seconds, kept off the player's menu. Everything is made on the
-- first frame, once the renderer draws.
local G = kx.graphics
local title = {}

-- The title band reaches this far beyond either end of the line; its ends fade out there.
local Margin = 64
-- The band's top and height on the 1024 x 576 design screen: clear of the main menu, which the engine centres.
local Top, Height = 14, 64

local function Make(app)
  title.font = app.GetFontManager().GetItem("title")
  title.band = G.CImage("menu_title_band")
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
  print(string.format("demo: title font %s, %d pixels high; band %s; sparks %s",
    title.font and app.GetFontManager().GetItemId(title.font) or "missing", title.font and title.font.PixHeight or 0,
    title.band.GetTexture() and "shown" or "missing", title.sparks and "flowing" or "missing"))
end

local function MakeOnce()
  if not title.frame then
    Make(kx.core.g_Application)
  end
end

-- A colour going round the hue circle over four seconds at 60 frames a second.
local function Cycle(frame)
  local t = (frame % 240) / 240 * 3
  local up = math.floor(255 * (t % 1))
  if t < 1 then return G.Color(255 - up, up, 0) end
  if t < 2 then return G.Color(0, 255 - up, up) end
  return G.Color(up, 0, 255 - up)
end

function DrawTitle(renderer)
  MakeOnce()
  if not title.font then return end
  local text = std.wstring("kx demo: hidden objects")
  local width = title.font.GetStringWidth(text)
  local left = math.floor((1024 - width) / 2)
  if title.band.GetTexture() then
    title.band.Draw(renderer, kx.misc.FloatRect(left - Margin, Top, width + 2 * Margin, Height))
  end
  -- Centred on the band (alignment 2: (x, y) is the top left corner): a dark shadow one pixel down and right, then
  -- the text in the font's colour.
  local y = Top + math.floor((Height - title.font.PixHeight) / 2)
  renderer.RenderString(title.font, text, left + 1, y + 1, 2, 2, 0, 0xC0000000, 0)
  renderer.RenderString(title.font, text, left, y, 2, 2, 0, G.Color(), 0)
end

-- The showcase's fountain rises from (x, y) and its ring glows at (ringX, ringY).
function DrawSparks(renderer, x, y, ringX, ringY)
  MakeOnce()
  title.frame = title.frame + 1
  if title.clip then
    title.clip.SetPos(kx.misc.FloatVector(ringX, ringY))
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
    title.sparks.SetLocation(x, y)
    title.sparks.Update()
    renderer.SetBlendMode(G.BlendAdditive)
    title.sparks.Render(renderer)
    renderer.SetBlendMode(G.BlendNormal)
  end
end
