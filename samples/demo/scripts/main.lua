-- The demo's script side. The engine calls Init once the window exists, with the application as its
-- argument (nil while no script class stands for the application), and Run when the loading is over.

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

-- The click says the sound is on. Without an output device it returns 0 and the game stays silent.
local function StartSounds(app)
  local audio = app.GetAudioManager()
  local click = audio.Play("click", -2, -2, -2, -2, -2)
  print("demo: sound " .. (audio.IsAudioAvailable() and "on" or "off") .. ", click " .. click)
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
    ReadSettings(app)
  end
end

-- The background sounds are declared where __QEBindGame gives the game's functions: the demo's own state too.
__QEBindGame(kx.lua.CLua.GetLua("main"))

function Run()
  -- The sounds are declared once "Init" has returned: the first click is played here.
  StartSounds(kx.core.g_Application)
  -- The music: every track made ready once, then the playlist fades in.
  local tracks = game.g_TrackManager.Instance()
  tracks.InitTracks()
  tracks.SetActiveGroup("demo_music")
  -- The garden's birds call as the scene opens, at half their volume, and again every 4 to 9 seconds: a script
  -- thread runs the background sounds' Update every frame.
  local ambient = game.g_BackgroundSounds.Instance()
  ambient.Init()
  local birds = ambient.InsertSound("birds", -1, 4000, 9000, false)
  ambient.AddSceneInfoToSound(birds, "garden", 0.5)
  ambient.UpdateSoundsVolume("garden")
  ambient.ReplaySound(birds)
  print("demo: Run called, music group demo_music fading in, birds at index " .. birds)
  CreateScript(function()
    while true do
      ambient.Update()
      coroutine.yield()
    end
  end)
  CreateScript(function()
    WaitFrames(30)
    print("demo: script threads resumed for 30 frames")
  end)
end

require("scripts.threads")
require("scripts.video")
require("scripts.menu")
require("scripts.options")
require("scripts.profiles")
require("scripts.pulse")
require("scripts.game")
require("scripts.title")
require("scripts.showcase")

-- Called by the engine once per frame with the renderer: the game's title over the player's menu, and the
-- showcase's video, clips and frame counter only while the engine showcase is open. A level's window and the
-- menu's dialogs have the screen to themselves.
function OnDraw(renderer)
  if Game.inLevel then return end
  if Game.showcase then
    DrawVideo(renderer)
    DrawPulse(renderer)
    DrawSparks(renderer, 540, 572, 740, 60)
    DrawFrameCounter(renderer)
  elseif not Game.dialog then
    DrawTitle(renderer)
  end
end
