-- Scripts that attack the engine the way careless or strict scripts do: trees made into cycles, handler tables
-- and globals guarded by an __index that raises. Each gets the binding's report or counts as absent; nothing
-- recurses without end or jumps across the engine's frames.

local gui = kx.gui
local app = kx.core.g_Application
app.GetSettings().LoadXml("gui.xml")
local windows = app.GetSettings().GetChild("GUI", false)
local templates = app.GetSettings().GetChild("GUITemplates", false)

local widgetCycle = "CBaseWidget.AddWidget: a widget cannot hold itself or one of its ancestors.\n"
local windowCycle = "CBaseWindow.AddChildWindow: a window cannot hold itself or one of its ancestors.\n"

test("a widget or window added below itself is refused and the tree stays walkable", function()
  local a, b, c = gui.CWidget("a", 0, 0), gui.CWidget("b", 0, 0), gui.CWidget("c", 0, 0)
  expect_report(widgetCycle, function() a.AddWidget(a) end)
  a.AddWidget(b)
  expect_report(widgetCycle, function() b.AddWidget(a) end)
  b.AddWidget(c)
  expect_report(widgetCycle, function() c.AddWidget(a) end)
  -- A widget held by two parents is no cycle.
  local other = gui.CWidget("other", 0, 0)
  other.AddWidget(c)
  a.AddWidget(other)
  expect_eq(#take_reports(), 0)
  a.Update()
  a.UpdateLayout()
  expect_eq(a.GetWidget("c", true).get().GetId().c_str(), "c")

  local win, child, grandchild = gui.CWindow(), gui.CWindow(), gui.CWindow()
  expect_report(windowCycle, function() win.AddChildWindow(win) end)
  win.AddChildWindow(child)
  expect_report(windowCycle, function() child.AddChildWindow(win) end)
  child.AddChildWindow(grandchild)
  expect_report(windowCycle, function() grandchild.AddChildWindow(win) end)
  expect_report("CBaseWindow.DoModal: a window cannot hold itself or one of its ancestors.\n",
    function() child.DoModal(win) end)
  -- Widgets of a child window, and one of them added again below itself.
  local holder, inner = gui.CWidget("holder", 0, 0), gui.CWidget("inner", 0, 0)
  grandchild.AddWidget(holder)
  holder.AddWidget(inner)
  expect_report(widgetCycle, function() inner.AddWidget(holder) end)
  win.Update()
  win.UpdateLayout()
  expect_eq(win.GetChildWindow().get().GetChildWindow().get().GetWidget("holder", false).get().GetId().c_str(), "holder")
end)

test("a handler table whose __index raises counts as having no handler", function()
  local log = {}
  Guarded = setmetatable({ OnMouseDown = function() log[#log + 1] = "down" return true end },
    { __index = function(_, k) error("Guarded has no " .. k) end })
  local window = gui.CWindow()
  window.Load(windows.GetChildByAttribute("window", "id", "guarded", false), templates)
  window.SetSize(400, 300)
  local at = kx.misc.IntVector(5, 5)
  take_reports()
  -- Handlers absent from the table: the window's own handling, no Lua error through the window's frames.
  local ok, result = pcall(function() return window.OnMouseMove(at, 0, false) end)
  expect_true(ok, "OnMouseMove returned: " .. tostring(result))
  ok, result = pcall(function() return window.OnMouseUp(at, 0, 0, true) end)
  expect_true(ok, "OnMouseUp returned: " .. tostring(result))
  expect_eq(window.OnMouseDown(at, 0, 0, true), true)
  expect_eq(table.concat(log, " "), "down")
  for _, report in ipairs(take_reports()) do
    expect_eq(report:find("Guarded has no", 1, true), nil, "report " .. report)
  end
  Guarded = nil
end)

test("a strict-globals guard does not end the game at the next frame", function()
  local window = gui.CWindow()
  window.Load(windows.GetChildByAttribute("window", "id", "guarded", false), templates)
  window.SetSize(400, 300)
  app.SetMainWindow(window)
  Guarded = nil
  local strict = { __index = function(_, k) error("undefined global " .. k, 2) end }
  setmetatable(_G, strict)
  -- Frames and input make the engine look up the window's handlers ("Guarded.OnMouseMove" ...) in this state.
  for _ = 1, 3 do
    __kxtest_frame(16)
    __kxtest_input("move", 10, 10, 0)
  end
  __kxtest_input("down", 10, 10, 0, 0)
  __kxtest_input("up", 10, 10, 0, 0)
  local ok, problem = pcall(function() return NotDefinedAnywhere end)
  setmetatable(_G, nil)
  expect_false(ok)
  expect_true(tostring(problem):find("undefined global NotDefinedAnywhere", 1, true) ~= nil, tostring(problem))
  take_reports()
  app.SetMainWindow(nil)
  __kxtest_frame()
end)

test("script numbers outside a parameter's values are refused or kept in range", function()
  local window = gui.CWindow()
  window.Load(windows.GetChildByAttribute("window", "id", "guarded", false), templates)
  window.SetSize(400, 300)
  Guarded = {}
  local at = kx.misc.IntVector(5, 5)
  local list = gui.CListWidget()
  expect_rows({
    -- Only 0, 1 and 2 are mouse buttons.
    { function() return window.OnMouseUp(at, 255, 0, true) end, error = "Can't match method to call" },
    { function() return window.OnMouseDown(at, -1, 0, true) end, error = "Can't match method to call" },
    { function() return window.OnMouseUp(at, 1.5, 0, true) end, error = "Can't match method to call" },
    { function() return window.SuperOnMouseUp(at, 255, 0, true) end,
      error = "CWindow.SuperOnMouseUp: 255 is not a mouse button (0, 1 or 2).\n" },
    { function() return window.SuperOnMouseDown(at, -7, 0, true) end,
      error = "CWindow.SuperOnMouseDown: -7 is not a mouse button (0, 1 or 2).\n" },
    -- A packed colour is a whole number: NaN and infinity are refused, never converted; -1 is all ones (white).
    { function() return list.SetListColors(gui.CListWidget.ListColorTextNormal, 0 / 0) end,
      error = "SetListColors: argument 2 (unsigned long) cannot take the number nan.\n" },
    { function() return list.SetListColors(gui.CListWidget.ListColorTextNormal, math.huge) end,
      error = "SetListColors: argument 2 (unsigned long) cannot take the number inf.\n" },
    { function() return list.SetListColors(gui.CListWidget.ListColorTextNormal, -1) end, nil },
  })
  -- Sizes, offsets and effect times of any value are drawn without converting out of range.
  local child = gui.CWidget("far", 0, 0)
  child.SetOffset(1e30, -1e30)
  child.SetSize(1e30, 0 / 0)
  window.AddWidget(child)
  local fading = gui.CWidget("fading", 0, 0)
  fading.SetSize(math.huge, -math.huge)
  fading.AddEffect(gui.CColorChangeEffect(kx.graphics.Color(255, 1, 2, 3), 0 / 0, math.huge, nil))
  window.AddWidget(fading)
  app.SetMainWindow(window)
  for _ = 1, 3 do __kxtest_frame(16) end
  take_reports()
  app.SetMainWindow(nil)
  __kxtest_frame()
  Guarded = nil
end)
