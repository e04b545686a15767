-- The demo's script side. The engine calls Init once the window exists, with the application as its
-- argument (nil while no script class stands for the application).

-- The title line, built with the engine's string classes: a wide string for the text the player reads,
-- a fixed-capacity id for the widget it will sit in.
local function TitleLine()
  local title = std.wstring("kx demo")
  title.append(" \226\128\148 ") -- an em dash, UTF-16 inside the engine
  title.append(std.string("hidden objects").c_str())
  local id = kx.StringA24("title_label")
  return tostring(title), id.c_str()
end

-- Where a 400 x 60 title box sits, centred on the 1024 x 768 design screen.
local function TitleBox()
  local screen = kx.misc.IntRect(0, 0, 1024, 768)
  local size = kx.misc.IntVector(400, 60)
  local corner = kx.misc.IntVector((screen.Width - size.X) / 2, 40)
  local box = kx.misc.IntRect(corner, corner + size)
  return box, screen.IsContains(box)
end

-- Music loops for as long as the game runs, a little quieter than declared; the click says the sound is on.
-- Without an output device both calls return 0 and the game stays silent.
local function StartSounds(app)
  local audio = app.GetAudioManager()
  audio.SetGroupVolume("music", 80)
  local music = audio.Play("music", -2, -2, -2, -2, -2)
  local click = audio.Play("click", 0, 100, 1, 1, 1)
  print("demo: sound " .. (audio.IsAudioAvailable() and "on" or "off") .. ", music " .. music .. ", click " .. click)
end

-- The game's own settings as the engine read them from "game.xml", and a timer the script keeps for as long
-- as it keeps its holder (the time manager removes it with the holder).
local function ReadSettings(app)
  local settings = app.GetSettings().GetChild("settings", true)
  demo_clock = kx.core.CTimerWrapper(app.GetTimeManager().AttachTimer(nil))
  demo_clock.Get().SetK(2)
  print(string.format("demo: settings of %s %s, debug level %d, platform %d, clock speed %d",
    settings.GetValue("company").c_str(), settings.GetValue("product").c_str(), app.GetDebugLevel(),
    kx.core.g_KXPlatform, demo_clock.Get().GetK()))
end

function Init(app)
  print("demo: Init called, application " .. (app and "bound" or "not bound") .. ", " .. _VERSION)
  local text, id = TitleLine()
  local box, inside = TitleBox()
  print(string.format("demo: %s = \"%s\" at %d,%d %dx%d%s", id, text, box.X, box.Y, box.Width, box.Height,
    inside and "" or " (off screen)"))
  if app then
    StartSounds(app)
    ReadSettings(app)
  end
end
