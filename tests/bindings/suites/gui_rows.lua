-- Rows of kx.gui whose parameters are the engine's own string and colour types: each takes every kind of
-- value a script may hold for them and refuses others with the no-match report naming the declared type.

G = kx.gui
function image() return kx.graphics.CImage("") end

-- Calls set(value) with each kind of text and expects get() to read the text back.
function expect_each_kind(what, set, get)
  for i, kind in ipairs(string_kinds("text " .. what)) do
    set(kind[2])
    expect_eq(get(), "text " .. what, what .. " with a " .. kind[1])
  end
end

test("text rows of the label, button, edit and Flash widgets", function()
  local img = image()
  local label = G.CLabelWidget()
  local button = G.CButtonWidget(img, G.CLabelWidget(), "b", 0, 0)
  local edit = G.CEditWidget(img, img, "", nil, G.FloatInsets(), "e", 0, 0)
  local rows = {
    { "kx.gui.CLabelWidget.SetText", label },
    { "kx.gui.CButtonWidget.SetText", button },
    { "kx.gui.CEditWidget.SetText", edit },
  }
  for _, row in ipairs(rows) do
    local w = row[2]
    expect_each_kind(row[1], function(v) w.SetText(v) end, function() return w.GetText() end)
    -- nil reads as the empty text; a number, a table or another object is no text.
    w.SetText(nil)
    expect_eq(w.GetText(), "", row[1] .. " with nil")
    for _, wrong in ipairs({ 5, {}, img, kx.graphics.Color(1) }) do
      expect_refused(row[1], "SetText(std::wstring const&)", function() return w.SetText(wrong) end)
    end
  end
  -- Wide text survives both ways: a std.wstring is converted only when its characters need it.
  label.SetText(std.wstring("na\195\175ve"))
  expect_eq(label.GetText(), "na\195\175ve")

  local flash = G.CFlashWidget("none.swf", 10, 10, "movie", "f", 0, 0)
  for i, path in ipairs(string_kinds("none.swf")) do
    local name = string_kinds("movie")[i][2]
    flash.LoadMovie(path[2], 100 + i, 20, name)
    expect_eq(flash.GetSize().X, 100 + i, "LoadMovie with a " .. path[1])
  end
  expect_refused("kx.gui.CFlashWidget.LoadMovie",
    "LoadMovie(std::wstring const&, unsigned, unsigned, kx::String<char,88> const&)",
    function() return flash.LoadMovie(1, 10, 10, "m") end)
  expect_refused("kx.gui.CFlashWidget.LoadMovie",
    "LoadMovie(std::wstring const&, unsigned, unsigned, kx::String<char,88> const&)",
    function() return flash.LoadMovie("none.swf", 10, 10, {}) end)
end)

test("the Lua widget takes its state id and instance table as any string", function()
  Spinner = { __CreateInstance = function() return "SpinnerInstance" end }
  local w = G.CLuaWidget("spin", 0, 0)
  for _, kind in ipairs(string_kinds("Spinner")) do
    w.SetOverloadTable(kind[2])
    expect_eq(w.GetOverloadTable(), "Spinner", "SetOverloadTable with a " .. kind[1])
  end
  expect_refused("kx.gui.CLuaWidget.SetOverloadTable", "SetOverloadTable(std::string const&)",
    function() return w.SetOverloadTable(3) end)
  expect_refused("kx.gui.CLuaWidget.SetLua", "SetLua(std::string const&)", function() return w.SetLua({}) end)
  Spinner = nil
end)

test("lines of the list and the combo box, and what FindLine gives without a match", function()
  for _, w in ipairs({ G.CListWidget(), G.CComboBoxWidget("c", 0, 0) }) do
    local class = "kx.gui." .. __get_type(w):match("[^.]+$")
    for i, kind in ipairs(string_kinds("line")) do
      w.AddLine(kind[2])
      expect_eq(w.GetLine(i - 1), "line", class .. ".AddLine with a " .. kind[1])
      expect_eq(w.FindLine(kind[2]), i - 1, class .. ".FindLine with a " .. kind[1])
      w.SetLine(i - 1, string_kinds("set " .. i)[i][2])
      expect_eq(w.GetLine(i - 1), "set " .. i, class .. ".SetLine with a " .. kind[1])
    end
    expect_eq(w.FindLine(std.wstring("set 3")), 2, class)
    -- No line has the text: the unsigned "no position".
    for _, kind in ipairs(string_kinds("absent")) do expect_eq(w.FindLine(kind[2]), 4294967295, class) end
    expect_refused(class .. ".AddLine", "AddLine(std::wstring const&)", function() return w.AddLine(1) end)
    expect_refused(class .. ".FindLine", "FindLine(std::wstring const&) const",
      function() return w.FindLine(image()) end)
    expect_refused(class .. ".SetLine", "SetLine(unsigned, std::wstring const&)",
      function() return w.SetLine(0, {}) end)
  end
end)

test("colour rows take a colour or a packed number and refuse other values", function()
  local img = image()
  local C = kx.graphics.Color
  local edit = G.CEditWidget(img, img, "", nil, G.FloatInsets(), "e", 0, 0)
  expect_eq(edit.SetEditColors(0, C(255, 10, 20, 30)), nil, "SetEditColors gives nothing")
  expect_eq(guiprobe.EditColor(edit, 0), "255 10 20 30")
  edit.SetEditColors(2, 0x80FF0000)
  expect_eq(guiprobe.EditColor(edit, 2), "128 255 0 0", "a packed number")
  edit.SetEditColors(7, C(1, 2, 3, 4))
  expect_eq(guiprobe.EditColor(edit, 0), "255 10 20 30", "an unknown index changes nothing")
  local signature = "SetEditColors(enum kx::gui::CEditWidget::EditColors, const kx.graphics.Color&)"
  for _, wrong in ipairs({ "red", {}, img }) do
    expect_refused("kx.gui.CEditWidget.SetEditColors", signature, function() return edit.SetEditColors(1, wrong) end)
  end

  local list = G.CListWidget()
  list.SetListColors(G.CListWidget.ListColorTextOver, C(255, 1, 2, 3))
  expect_eq(guiprobe.ListColor(list, G.CListWidget.ListColorTextOver), "255 1 2 3")
  list.SetListColors(G.CListWidget.ListColorSelection, 0xFF102030)
  expect_eq(guiprobe.ListColor(list, G.CListWidget.ListColorSelection), "255 16 32 48", "a packed number")
  expect_refused("kx.gui.CListWidget.SetListColors",
    "SetListColors(enum kx::gui::CListWidget::ListColors, const kx.graphics.Color&)",
    function() return list.SetListColors(0, "blue") end)
end)

test("FindNodeByPos writes the rectangle the script gives and answers the node found", function()
  local tree = G.CTreeWidget()
  tree.SetSize(100, 100)
  local node = tree.AddNode(image(), "only", 0, 1)
  local rect = kx.misc.FloatRect(1, 2, 3, 4)
  -- Nothing lies under a point outside every row: no node, and an empty rectangle.
  expect_eq(tree.FindNodeByPos(kx.misc.FloatVector(-5, -5), nil, rect), nil)
  expect_eq(table.concat({ rect.X, rect.Y, rect.Width, rect.Height }, " "), "0 0 0 0")
  -- A node given for the result is taken and left as it was; the one-argument form stays.
  rect.X = 9
  expect_eq(tree.FindNodeByPos(kx.misc.FloatVector(-5, -5), node, rect), nil)
  expect_eq(node.GetUserData(), 1)
  expect_eq(rect.X, 0)
  expect_eq(tree.FindNodeByPos(kx.misc.FloatVector(-5, -5)), nil)
  local forms = "FindNodeByPos(const kx.misc.FloatVector&, kx.gui.CTreeWidget.CNode*, kx.misc.FloatRect&) const"
  expect_refused("kx.gui.CTreeWidget.FindNodeByPos", forms,
    function() return tree.FindNodeByPos(kx.misc.FloatVector(0, 0), nil, __const(rect)) end)
  expect_refused("kx.gui.CTreeWidget.FindNodeByPos", forms,
    function() return tree.FindNodeByPos(kx.misc.FloatVector(0, 0), "node", rect) end)
end)

test("a walk over a widget's children gives read-only pointers through a read-only walk", function()
  local window = G.CWindow()
  window.AddWidget(G.CLabelWidget())
  expect_eq(__get_typeex(window.GetWidgets().Get()), "kx.gui.CWidgetPtrT owned")
  local frozen = __const(window.GetWidgets()).Get()
  expect_eq(__get_typeex(frozen), "kx.gui.CWidgetPtrT const owned")
  expect_eq(__get_typeex(__const(window).GetWidgets().Get()), "kx.gui.CWidgetPtrT const owned")
  expect_rows({
    { function() return frozen.swap(G.CWidgetPtrT(G.CLabelWidget())) end,
      error = "Can't match method to call 'kx.gui.CWidgetPtrT.swap const'" },
  })
  expect_eq(__get_type(frozen.get()), "kx.gui.CWidget")
end)

test("the time line's bar-and-label pair is a class of the time line's table, named by it", function()
  local pair = G.CTimeLineWidget.AnimationBarPair()
  expect_eq(__get_type(pair), "kx.gui.CTimeLineWidget.AnimationBarPair")
  expect_eq(pair.first.get(), nil)
  expect_eq(pair.second.get(), nil)
  expect_true(G.CTimeLineWidget.AnimationBarIteratorT ~= nil, "its neighbours keep theirs")
end)
