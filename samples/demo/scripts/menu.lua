-- The demo menu's handler table: the window "demo_menu" of properties/gui.xml sends its events here.
-- Buttons report "pressed", the scroll bar "value_changed"; the progress bar follows both, and the title says
-- where it stands. Its Options button opens the options window over it.

DemoMenu = { filled = 0 }

local gui = kx.gui

local function Find(window, id, class)
  local found = window.GetWidget(id, true).get()
  return found and __cast(found, class)
end

local function Bar(window)
  return Find(window, "progress", kx.gui.CProgressBarWidget)
end

local function ScrollShare(scroll)
  return scroll.GetValue() / (scroll.GetMaxValue() - scroll.GetPageSize())
end

-- The title tells the bar's share in whole per cent.
local function ShowFilled(window)
  local title = Find(window, "menu_title", gui.CLabelWidget)
  if title then title.SetText(string.format("Menu: bar at %d%%", math.floor(DemoMenu.filled * 100 + 0.5))) end
end

-- The options window of properties/gui.xml, built by the script as the game builds its windows and opened over
-- the menu, beside it on the right, clear of the showcase's clips at the right edge of the design screen.
-- Without the game's settings (a menu alone) there is nothing to open.
function DemoMenu.OpenOptions(window)
  local app = kx.core.g_Application
  if not app or window.GetChildWindow().get() then return end
  local settings = app.GetSettings()
  local group = settings.GetChild("GUI", false).GetChildByAttributeRef("window", "id", "demo_options", false)
  if not group then return end
  local options = gui.CWindow()
  options.Load(group, settings.GetChild("GUITemplates", false))
  options.UpdateLayout()
  local size, own, at = window.GetSize(), options.GetSize(), window.GetOffset()
  local x = math.min(1024 - 216 - own.X - at.X, size.X + 16)
  options.SetOffset(math.floor(x), math.floor((size.Y - own.Y) / 2))
  window.AddChildWindow(options)
  if Game then
    Game.Log("showcase options opened")
    Game.Settle("showcase options")
  end
end

function DemoMenu.OnChildAction(window, action, child)
  local id = child.GetId().c_str()
  local bar = Bar(window)
  if action == "pressed" then
    if id == "play" then
      DemoMenu.filled = math.min(1, DemoMenu.filled + 0.25)
    elseif id == "reset" then
      DemoMenu.filled = 0
    elseif id == "options" then
      DemoMenu.OpenOptions(window)
    elseif id == "back" then
      -- Back to the main menu, which the showcase was opened over.
      Showcase.Close(window)
      return
    elseif id == "scene" then
      -- The hidden-object level of properties/quest.xml replaces this menu at the next frame.
      if Game then Game.inLevel = true end
      qe.PlayLevel("garden")
    end
    if bar then bar.SetValue(DemoMenu.filled) end
    ShowFilled(window)
    print("demo menu: " .. id .. " pressed, bar at " .. DemoMenu.filled)
  elseif action == "value_changed" then
    -- The bar shows where the scroll bar's page is.
    DemoMenu.filled = ScrollShare(__cast(child, kx.gui.CScrollWidget))
    if bar then bar.SetValue(DemoMenu.filled) end
    ShowFilled(window)
  end
end

-- The scroll bar set its value while the window was loading, before the bar existed: the first frame
-- brings the bar and the title up to date and fades the title in from clear. The options wait for their button: a
-- panel opened unasked would take the menu's clicks, its Back among them, until its Done.
function DemoMenu.DoUpdate(window)
  if DemoMenu.shown then return end
  DemoMenu.shown = true
  local scroll = Find(window, "volume", kx.gui.CScrollWidget)
  if scroll then DemoMenu.filled = ScrollShare(scroll) end
  local bar = Bar(window)
  if bar then bar.SetValue(DemoMenu.filled) end
  ShowFilled(window)
  local title = window.GetWidget("menu_title", true).get()
  if title then
    title.SetColor(0x00FFFFFF)
    title.AddEffect(gui.CColorChangeEffect(0xFFFFFFFF, 800, 200, nil))
  end
end

-- Keys go on to the window's own handling; the menu itself only counts them.
DemoMenu.keys = 0
function DemoMenu.OnKeyDown(window, key, keys, data, pass)
  DemoMenu.keys = DemoMenu.keys + 1
  return window.SuperOnKeyDown(key, keys, data, pass)
end
