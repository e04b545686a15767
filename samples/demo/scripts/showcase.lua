-- The engine showcase, the developer's screens kept apart from the player's: the main menu's "Engine showcase"
-- opens the screen "demo_screen" of properties/gui.xml over the whole design area and the showcase's menu on it;
-- that menu's "Back" closes both. While it is open the script draws the looping video, the gliding clip, the
-- fountain of sparks and the frame counter over it (OnDraw in main.lua).

Showcase = {}

-- The showcase screen's id in properties/gui.xml: the main menu knows its child by it.
local ScreenId = "demo_screen"

function Showcase.Open(menu)
  local screen = Game.OpenWindow(menu, ScreenId, 0, 0)
  if not screen then return end
  -- Below the frame counter, leaving room on its right for the options panel it opens.
  Game.OpenWindow(screen, "demo_menu", 8, 32)
  Game.Log("showcase opened")
  Game.Settle("showcase")
end

-- Whether window, the main menu's child (or nil), is the showcase screen.
function Showcase.IsScreen(window)
  return window ~= nil and window.GetId().c_str() == ScreenId
end

-- Called from the showcase's menu: the menu's parent is the showcase screen, whose parent is the main menu.
function Showcase.Close(menuWindow)
  local screen = menuWindow.GetParentWindow()
  local main = screen and screen.GetParentWindow()
  if main then
    main.RemoveChildWindow()
    Game.Log("showcase closed")
    Game.Settle("main menu")
  end
end

-- Escape closes the showcase's options panel, and then the showcase, as their Done and Back do.
Game.EscapeCloses(DemoOptions, "showcase options", DemoOptions.Close)
Game.EscapeCloses(DemoMenu, "showcase", Showcase.Close)

-- The frames drawn in the last full second of the application's clock, at the design area's top left corner.
local counter = { shown = 0, count = 0 }

function DrawFrameCounter(renderer)
  local app = kx.core.g_Application
  local font = app.GetFontManager().GetItem("basefont")
  if not font then return end
  local now = app.GetTimeManager().GetAppTime()
  counter.count = counter.count + 1
  if not counter.start then
    counter.start = now
  elseif now - counter.start > 1000 then
    counter.shown, counter.count, counter.start = counter.count, 0, now
  end
  renderer.RenderString(font, std.wstring(tostring(counter.shown)), 4, 4, 2, 2, 0, kx.graphics.Color(), 0)
end
