-- The widget area's script face: kx.gui's constants, widgets and windows built and changed from Lua, windows
-- from gui.xml whose handler tables get input through the widget manager, modal runs, counted pointers and
-- effects on the suite's clock (frames from __kxtest_frame, input from __kxtest_input).

local gui = kx.gui
local app = kx.core.g_Application
app.GetSettings().LoadXml("gui.xml")
local windows = app.GetSettings().GetChild("GUI", false)
local templates = app.GetSettings().GetChild("GUITemplates", false)

-- A window of gui.xml, loaded as the game loads its windows, 400 x 300.
local function LoadWindow(id)
  local window = gui.CWindow()
  window.Load(windows.GetChildByAttribute("window", "id", id, false), templates)
  window.SetSize(400, 300)
  return window
end

-- A window of gui.xml made the current window through the widget manager.
local function OpenMain()
  local window = LoadWindow("main")
  app.SetMainWindow(window)
  __kxtest_frame()
  return window
end

local function Pos(x, y) return kx.misc.IntVector(x, y) end

test("every constant of the gui table and of its classes has its value", function()
  local rows = {
    { "JustifyLeft", -1 }, { "JustifyCenterH", 0 }, { "JustifyRight", 1 },
    { "JustifyTop", -1 }, { "JustifyCenterV", 0 }, { "JustifyBottom", 1 },
    { "KX_NONE", 0 }, { "KX_LEFT", 10000 }, { "KX_RIGHT", 10001 }, { "KX_UP", 10002 }, { "KX_DOWN", 10003 },
    { "KX_HOME", 10004 }, { "KX_END", 10005 }, { "KX_PGUP", 10006 }, { "KX_PGDOWN", 10007 },
    { "KX_INSERT", 10008 }, { "KX_DELETE", 10009 }, { "KX_SPACE", 10010 }, { "KX_BACK", 10011 },
    { "KX_RETURN", 10012 }, { "KX_TAB", 10013 }, { "KX_ESC", 10014 },
    { "KX_F1", 10015 }, { "KX_F2", 10016 }, { "KX_F3", 10017 }, { "KX_F4", 10018 }, { "KX_F5", 10019 },
    { "KX_F6", 10020 }, { "KX_F7", 10021 }, { "KX_F8", 10022 }, { "KX_F9", 10023 }, { "KX_F10", 10024 },
    { "KX_F11", 10025 }, { "KX_F12", 10026 }, { "KX_OEM_2", 10027 },
  }
  expect_eq(#rows, 35)
  for _, row in ipairs(rows) do expect_eq(gui[row[1]], row[2], row[1]) end
  local classes = {
    CCursor = { CursorPointer = 0, CursorHand = 1, CursorText = 2, CursorHourglass = 3, CursorCustom = 4, CursorNone = 5 },
    CBaseWidget = { FlagHidden = 1, FlagDisabled = 2, FlagClipDraw = 4, FlagDead = 8, FlagDrawFloatRect = 16,
      LeftButton = 0, RightButton = 1, MiddleButton = 2, ShiftPressed = 1, ControlPressed = 2, AltPressed = 4 },
    CWidget = { BroadcastOnChar = 1, BroadcastOnKeyDown = 2, BroadcastOnKeyUp = 4, BroadcastOnMouseMove = 8,
      BroadcastOnMouseDrag = 16, BroadcastOnMouseDown = 32, BroadcastOnMouseUp = 64, BroadcastOnDoubleClick = 128,
      BroadcastOnMouseWheel = 256, AnchorLeft = 1, AnchorRight = 2, AnchorTop = 4, AnchorBottom = 8, LayerTop = 0,
      LayerAlwaysOnTop = -1 },
    CImageWidget = { StretchMaximum = 0, StretchProportional = 1, StretchOnlyDecrease = 2, StretchNo = 3 },
  }
  for class, constants in pairs(classes) do
    for name, value in pairs(constants) do expect_eq(gui[class][name], value, class .. "." .. name) end
  end
end)

test("insets take left, top, right, bottom and keep each field", function()
  local f = gui.FloatInsets(1, 2, 3, 4)
  expect_eq(string.format("%g %g %g %g", f.Left, f.Top, f.Right, f.Bottom), "1 2 3 4")
  local i = gui.IntInsets()
  expect_eq(i.Left + i.Right + i.Top + i.Bottom, 0)
  i.Bottom = 7
  expect_eq(i.Bottom, 7)
  local w = gui.CWidget("w", 0, 0)
  w.SetInsets(f)
  expect_eq(w.GetInsets().Right, 3)
end)

test("classes without constructors cannot be called; a made widget has its id, layer and anchors", function()
  for _, name in ipairs({ "CCursor", "CBaseWidget", "CWidgetManager" }) do
    expect_error(function() return gui[name]() end,
      "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for kx.gui." .. name .. "!\n")
  end
  expect_rows({
    { function() return gui.CWindow(1) end, error = "Can't match" },
  })
  local w = gui.CWidget("box", gui.CWidget.LayerTop, 0)
  expect_eq(w.GetId().c_str(), "box")
  expect_eq(w.GetLayer(), 0)
  expect_eq(w.GetAnchors(), 5)
  expect_eq(gui.CWidget("top", gui.CWidget.LayerAlwaysOnTop, 0).GetLayer(), 4294967295)
  expect_eq(w.GetParentWidget(), nil)
end)

test("cursor kinds, custom cursors and the modifier keys held", function()
  local cursor = gui.g_Cursor.Instance()
  cursor.SetCursor(3)
  expect_eq(cursor.GetCursor(), 3)
  cursor.SetCustomCursor(nil)
  expect_eq(cursor.GetCursor(), gui.CCursor.CursorCustom)
  cursor.SetCursor(gui.CCursor.CursorPointer)
  cursor.HideCursor(true)
  expect_true(cursor.IsHidden())
  cursor.HideCursor(false)
  local manager = app.GetWidgetManager()
  __kxtest_modifiers(gui.CBaseWidget.ShiftPressed + gui.CBaseWidget.ControlPressed)
  expect_eq(manager.GetKeyboardState(), 3)
  __kxtest_modifiers(0)
  expect_eq(manager.GetKeyboardState(), 0)
end)

test("flags, look-ups, removal and walks over the children", function()
  local parent, child, grandchild = gui.CWidget("p", 0, 0), gui.CWidget("c", 0, 0), gui.CWidget("g", 0, 0)
  expect_true(parent.GetWidgets().IsEnd(), "walk over no children")
  child.AddWidget(grandchild)
  parent.AddWidget(child)
  parent.AddWidget(gui.CWidget("d", 0, 0))
  expect_eq(parent.GetWidget("c").get().GetId().c_str(), "c")
  expect_eq(parent.GetWidget("g").get(), nil)
  expect_eq(parent.GetWidget("g", false).get(), nil)
  expect_eq(parent.GetWidget("g", true).get().GetId().c_str(), "g")
  expect_eq(grandchild.GetParentWidget().GetId().c_str(), "c")

  local seen, walk = {}, parent.GetWidgets()
  while not walk.IsEnd() do
    seen[#seen + 1] = walk.Get().get().GetId().c_str()
    walk.Next()
  end
  expect_eq(table.concat(seen, " "), "d c") -- a new child of the same layer goes in front
  expect_report("Get: the iterator is at the end of its list.\n", function() return walk.Get() end)

  parent.SetFlags(3)
  expect_eq(parent.GetFlags(), 3)
  parent.AddFlags(gui.CBaseWidget.FlagClipDraw)
  parent.RemFlags(gui.CBaseWidget.FlagClipDraw)
  expect_eq(parent.GetFlags(), 3)
  parent.SetFlags(0)

  -- A walk holds the children it was given: neither clearing nor freeing the parent leaves it on freed memory.
  local kept = gui.CWidget("kept", 0, 0)
  kept.AddWidget(gui.CWidget("k1", 0, 0))
  local held = kept.GetWidgets()
  kept.RemoveAllWidgets()
  kept = nil
  collectgarbage("collect")
  expect_eq(held.Get().get().GetId().c_str(), "k1")
  held.Next()
  expect_true(held.IsEnd())

  expect_true(parent.RemoveWidget(child))
  expect_false(parent.RemoveWidget(grandchild), "not a child")
  expect_eq(child.GetFlags(), gui.CBaseWidget.FlagDead)
  expect_true(parent.GetWidget("c").get() ~= nil, "kept until the next update")
  parent.Update()
  expect_eq(parent.GetWidget("c").get(), nil)
end)

test("an image taken by reference from a widget the window removed gives the report, not the freed widget's bytes", function()
  local window = gui.CWindow()
  window.AddWidget(gui.CImageWidget("", "picture", 0, 0))
  local widget = __cast(window.GetWidget("picture").get(), gui.CImageWidget)
  local image = widget.GetImage()
  expect_true(image.GetRect() ~= nil, "while the widget lives")
  expect_true(window.RemoveWidget(widget))
  window.Update()
  collectgarbage("collect")
  expect_report("kx.graphics.CImage: the engine object behind this value no longer exists.\n",
    function() image.GetRect() end)
end)

test("a widget made in Lua and added to a window is shared with the window and survives collection", function()
  local window = gui.CWindow()
  local made = gui.CWidget("made", 0, 0)
  expect_eq(__get_typeex(made), "kx.gui.CWidget owned")
  window.AddWidget(made)
  expect_eq(__get_typeex(made), "kx.gui.CWidget owned") -- the script's count stays beside the window's
  made = nil
  local label = gui.CLabelWidget()
  local pointer = gui.CLabelWidgetPtrT(label)
  expect_true(pointer.get() ~= nil)
  window.AddWidget(pointer)
  label, pointer = nil, nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(window.GetWidget("made").get().GetId().c_str(), "made")
  local walk, count = window.GetWidgets(), 0
  while not walk.IsEnd() do count = count + 1 walk.Next() end
  expect_eq(count, 2)
end)

test("a label's text and an image widget's stretch are changed from Lua and read back", function()
  local window = OpenMain()
  local title = __cast(window.GetWidget("title").get(), gui.CLabelWidget)
  expect_eq(tostring(title.GetText()), "Title")
  title.SetText("Changed \226\128\148 from Lua")
  expect_eq(tostring(title.GetText()), "Changed \226\128\148 from Lua")
  local image = gui.CImageWidget("", "picture", 0, 0)
  image.SetStretchType(gui.CImageWidget.StretchNo)
  expect_eq(image.GetStretchType(), 3)
  image.SetImage("")
  window.AddWidget(image)
  expect_eq(window.GetWidget("picture").get().GetId().c_str(), "picture")
  app.SetMainWindow(nil)
  __kxtest_frame()
end)

test("a colour and a position effect started from Lua run on the frame clock", function()
  __kxtest_frame(20)
  local w = gui.CWidget("moving", 0, 0)
  w.SetColor(0x00000000)
  w.SetOffset(10, 20)
  local colour = gui.CColorChangeEffect(0xFFC86432, 100, 0, nil) -- to (255, 200, 100, 50)
  w.AddEffect(colour)
  w.AddEffect(gui.CPositionChangeEffect(kx.misc.FloatVector(110, 220), 200, 100, nil))
  colour = nil
  collectgarbage("collect")
  __kxtest_frame(50)
  w.Update()
  expect_eq(guiprobe.Color(w), "127 100 50 25") -- each channel cut toward zero
  expect_eq(w.GetOffset().X, 10) -- the move waits for its delay
  __kxtest_frame(50)
  w.Update()
  expect_eq(guiprobe.Color(w), "255 200 100 50")
  __kxtest_frame(100)
  w.Update()
  expect_eq(string.format("%g %g", w.GetOffset().X, w.GetOffset().Y), "60 120")
  __kxtest_frame(100)
  w.Update()
  expect_eq(string.format("%g %g", w.GetOffset().X, w.GetOffset().Y), "110 220")
  local still = gui.CEffect()
  expect_false(still.IsDead())
  still.SetDead(true)
  expect_true(still.IsDead())
end)

test("clicks, keys and the wheel reach the window's table in both passes", function()
  Main = { log = {} }
  local function add(text) Main.log[#Main.log + 1] = text end
  function Main.OnMouseDown(w, p, button, keys, pass) add("down " .. p.X .. "," .. p.Y .. " " .. button .. " " .. keys .. " " .. tostring(pass)) return true end
  function Main.OnMouseUp(w, p, button, keys, pass) add("up " .. tostring(pass)) return true end
  function Main.OnMouseWheel(w, p, steps, keys, pass) add("wheel " .. steps .. " " .. tostring(pass)) return true end
  function Main.OnKeyDown(w, key, keys, data, pass) add("key " .. key .. " " .. keys .. " " .. data .. " " .. tostring(pass)) return true end
  function Main.OnChar(w, c, keys, data, pass) add("char " .. c) return true end
  local window = OpenMain()
  __kxtest_input("down", 150, 120, gui.CBaseWidget.RightButton, gui.CBaseWidget.ShiftPressed)
  __kxtest_input("up", 150, 120, 1, 0)
  __kxtest_input("wheel", 7, 8, -2, 0)
  __kxtest_input("key", gui.KX_F1, gui.CBaseWidget.ControlPressed, 59)
  __kxtest_input("char", 65, 0, 0)
  expect_eq(table.concat(Main.log, "; "), "down 150,120 1 1 false; down 150,120 1 1 true; up false; up true; " ..
    "wheel -2 false; wheel -2 true; key 10015 2 59 false; char 65")
  app.SetMainWindow(nil)
  __kxtest_frame()
  Main = nil
end)

test("SuperOnKeyDown reaches the window's own handling once, which hands keys to its child window", function()
  Main, Dialog = { calls = 0 }, { keys = {} }
  function Main.OnKeyDown(w, key, keys, data, pass)
    Main.calls = Main.calls + 1
    return w.SuperOnKeyDown(key, keys, data, pass)
  end
  function Main.OnChar(w, c, keys, data, pass) return w.SuperOnChar(c + 65536, keys, data, pass) end
  function Dialog.OnKeyDown(w, key) Dialog.keys[#Dialog.keys + 1] = key return true end
  function Dialog.OnChar(w, c) Dialog.keys[#Dialog.keys + 1] = c return true end
  local window = OpenMain()
  expect_eq(window.GetChildWindow().get(), nil)
  local dialog = LoadWindow("dialog")
  dialog.SetOffset(3, 4) -- tells it apart from the main window
  window.AddChildWindow(dialog)
  expect_eq(window.GetChildWindow().get().GetOffset().Y, 4)
  expect_eq(dialog.GetParentWindow().GetOffset().Y, 0)
  __kxtest_input("key", gui.KX_ESC, 0, 1)
  __kxtest_input("char", 65, 0, 0)
  expect_eq(Main.calls, 1)
  expect_eq(table.concat(Dialog.keys, " "), "10014 65")
  expect_true(window.SuperOnKeyDown(gui.KX_UP, 0, 0, false), "with a child window the key is taken")
  window.RemoveChildWindow()
  expect_eq(window.GetChildWindow().get(), nil)
  expect_false(window.SuperOnKeyDown(gui.KX_UP, 0, 0, false), "nobody takes it")
  expect_eq(Main.calls, 1)
  app.SetMainWindow(nil)
  __kxtest_frame()
  Main, Dialog = nil, nil
end)

test("failing handlers are reported and count as not handled", function()
  Failing = {}
  local window = LoadWindow("failing")
  local at = Pos(5, 5)
  local rows = {
    { function() error("50% off", 0) end, false, "50% off" },
    { function() end, false,
      "CallLuaFunction: return value can't be converted to desired type. Failing.OnMouseUp: the engine takes a "
        .. "boolean (bool), the script returned nil (or nothing)." },
    { function() return "yes" end, false,
      "CallLuaFunction: return value can't be converted to desired type. Failing.OnMouseUp: the engine takes a "
        .. "boolean (bool), the script returned a string." },
    { function() return 1 end, true },
    { function() return 0.5 end, false },
    { function() return true end, true },
  }
  for i, row in ipairs(rows) do
    Failing.OnMouseUp = row[1]
    take_reports()
    expect_eq(window.OnMouseUp(at, 0, 0, true), row[2], "case " .. i)
    local reports = take_reports()
    -- A script's error carries the frames that raised it after its first line, and every report names the handler.
    local called = "\nCalled by the engine as Failing.OnMouseUp."
    expect_eq(reports[1] and reports[1]:sub(-#called), row[3] and called, "handler of case " .. i)
    expect_eq(reports[1] and (reports[1]:sub(1, -#called - 1):gsub("\nstack traceback:\n.*", "")), row[3],
      "report of case " .. i)
    expect_eq(#reports, row[3] and 1 or 0, "reports of case " .. i)
  end
  Failing.OnMouseUp = rows[1][1]
  take_reports()
  window.OnMouseUp(at, 0, 0, true)
  expect_true((take_reports()[1] or ""):find("50%% off\nstack traceback:\n\t[^\n]*gui_core.lua:%d+: in"),
    "the error names the handler's file and line")
  Failing.OnMouseUp = nil
  expect_report("CallLuaFunction: error - can't find function Failing.OnMouseUp.",
    function() window.OnMouseUp(at, 0, 0, true) end)
  Failing = nil
end)

test("DoModal runs frames until the dialog's DoUpdate calls EndModal", function()
  Dialog = { frames = 0 }
  function Dialog.DoUpdate(w)
    Dialog.frames = Dialog.frames + 1
    if Dialog.frames == 3 then w.EndModal(7) end
  end
  local window = OpenMain()
  local dialog = LoadWindow("dialog")
  expect_eq(window.DoModal(dialog), 7)
  expect_eq(Dialog.frames, 3)
  expect_eq(window.GetChildWindow().get(), nil)
  expect_eq(window.DoModal(nil), 0)
  app.SetMainWindow(nil)
  __kxtest_frame()
  Dialog = nil
end)

test("windows can be dragged unless told not to; Lua widgets take instance tables", function()
  local window = gui.CWindow()
  expect_true(window.IsCanDrag())
  window.SetCanDrag(false)
  expect_false(window.IsCanDrag())
  Spinner = { __CreateInstance = function() return "SpinnerInstance" end }
  local w = gui.CLuaWidget("spin", 0, 0)
  w.SetLua("main")
  w.SetOverloadTable("Spinner")
  expect_eq(w.GetOverloadTable(), "SpinnerInstance")
  local plain = gui.CLuaWidget("plain", 0, 0)
  plain.SetLua("main")
  expect_report("CallLuaFunction: error - can't find function Plain.__CreateInstance.",
    function() plain.SetOverloadTable("Plain") end)
  expect_eq(plain.GetOverloadTable(), "Plain")
  local tip = gui.CToolTipHelperWidget()
  expect_eq(tip.GetId().c_str(), "ToolTipHelperWidget")
  expect_eq(tip.GetFlags(), gui.CBaseWidget.FlagHidden)
  Spinner = nil
end)

-- Every place a widget of a script's may be in the toolkit's state while the script lets go of it: pressed (the
-- pointer held on it), under the pointer, focused, an open drop-down list, a child window. Removed from the window
-- (or never in it) and collected, the next events and frames reach none of them: the window's tree holds its widgets
-- by count, the focus by a live pointer, and the pressed and hovered states are the widget's own.
test("widgets let go while pressed, hovered, focused, dropped down or a child window leave nothing behind", function()
  Main = { downs = 0 }
  function Main.OnMouseDown(w, p, button, keys, pass) if pass then Main.downs = Main.downs + 1 end return true end
  local window = OpenMain()
  -- A click away from where the widgets were still reaches the window's own table, once.
  local function windowHears(what)
    local before = Main.downs
    __kxtest_input("down", 300, 250, 0, 0)
    __kxtest_input("up", 300, 250, 0, 0)
    expect_eq(Main.downs, before + 1, what)
  end
  local img = kx.graphics.CImage()
  local rows = {
    pressed = function(w) __kxtest_input("down", 20, 20, gui.CBaseWidget.LeftButton, 0) end,
    hovered = function(w) __kxtest_input("move", 25, 25, 0) end,
    focused = function(w) window.SetChildFocused(w) end,
    ["dropped down"] = function(w) __kxtest_input("down", 20, 20, 0, 0) __kxtest_input("up", 20, 20, 0, 0) end,
  }
  local makers = {
    function() return gui.CButtonWidget(img, nil, "b", 0, 0) end,
    function() return gui.CComboBoxWidget("c", 0, 0) end,
    function() return gui.CEditWidget(img, img, "text", nil, gui.FloatInsets(1, 2, 3, 4), "e", 0, 0) end,
  }
  for name, put in pairs(rows) do
    for _, make in ipairs(makers) do
      local w = make()
      w.SetOffset(10, 10)
      w.SetSize(60, 30)
      window.AddWidget(w)
      __kxtest_frame()
      put(w)
      __kxtest_frame()
      window.RemoveWidget(w)
      w = nil
      collectgarbage() collectgarbage()
      __kxtest_input("move", 30, 30, 0)
      __kxtest_input("up", 20, 20, 0, 0)
      __kxtest_input("key", gui.KX_DOWN, 0, 0)
      __kxtest_input("char", 65, 0, 0)
      __kxtest_input("wheel", 20, 20, -1, 0)
      __kxtest_frame()
      windowHears(name)
    end
  end
  -- A child window of the script's, let go while it has the pointer.
  local child = LoadWindow("dialog")
  window.AddChildWindow(child)
  __kxtest_frame()
  __kxtest_input("down", 30, 30, 0, 0)
  child = nil
  window.RemoveChildWindow()
  collectgarbage() collectgarbage()
  __kxtest_input("up", 30, 30, 0, 0)
  __kxtest_frame()
  expect_eq(window.GetChildWindow().get(), nil)
  windowHears("the child window")
  take_reports()
  app.SetMainWindow(nil)
  __kxtest_frame()
  Main = nil
end)
