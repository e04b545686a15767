-- The demo menu's handler table: the window "demo_menu" of properties/gui.xml sends its events here.
-- Buttons report "pressed", the scroll bar "value_changed"; the progress bar follows both.

DemoMenu = { filled = 0 }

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

function DemoMenu.OnChildAction(window, action, child)
  local id = child.GetId().c_str()
  local bar = Bar(window)
  if action == "pressed" then
    if id == "play" then
      DemoMenu.filled = math.min(1, DemoMenu.filled + 0.25)
    elseif id == "reset" then
      DemoMenu.filled = 0
    elseif id == "scene" then
      -- The hidden-object level of properties/quest.xml replaces this menu at the next frame.
      qe.PlayLevel("garden")
    end
    if bar then bar.SetValue(DemoMenu.filled) end
    print("demo menu: " .. id .. " pressed, bar at " .. DemoMenu.filled)
  elseif action == "value_changed" then
    -- The bar shows where the scroll bar's page is.
    DemoMenu.filled = ScrollShare(__cast(child, kx.gui.CScrollWidget))
    if bar then bar.SetValue(DemoMenu.filled) end
  end
end

-- The scroll bar set its value while the window was loading, before the bar existed: the first frame
-- brings the bar up to date.
function DemoMenu.DoUpdate(window)
  if DemoMenu.shown then return end
  DemoMenu.shown = true
  local scroll = Find(window, "volume", kx.gui.CScrollWidget)
  if scroll then DemoMenu.filled = ScrollShare(scroll) end
  local bar = Bar(window)
  if bar then bar.SetValue(DemoMenu.filled) end
end

-- Keys go on to the window's own handling; the menu itself only counts them.
DemoMenu.keys = 0
function DemoMenu.OnKeyDown(window, key, keys, data, pass)
  DemoMenu.keys = DemoMenu.keys + 1
  return window.SuperOnKeyDown(key, keys, data, pass)
end
