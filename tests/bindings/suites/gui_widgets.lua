-- The standard and editor widgets of kx.gui as scripts build and drive them: constructors, one call of each
-- row family, the tree with its Lua handler and its node vector, and what misuse is told.

G = kx.gui
Name = kx.StringA88
function image() return kx.graphics.CImage("") end
function near(a, b) return math.abs(a - b) < 1e-6 end

test("every class a script may construct is made by its constructors", function()
  local img = image()
  local label = G.CLabelWidget()
  local made = {
    { G.CImageWidget(Name(""), "i", 1, 0), "CImageWidget" },
    { G.CImageWidget(img, "i", 1, 0), "CImageWidget" },
    { label, "CLabelWidget" },
    { G.CLabelWidget(nil, "text", "l", 0, 0), "CLabelWidget" },
    { G.CClipWidget("c", 0, 0), "CClipWidget" },
    { G.CButtonWidget(img, nil, "b", 0, 0), "CButtonWidget" },
    { G.CButtonWidget(img, label, "b", 0, 0), "CButtonWidget" },
    { G.CCheckboxWidget(img, img, nil, "check", "x", 0, 0), "CCheckboxWidget" },
    { G.CEditWidget(img, img, "text", nil, G.FloatInsets(1, 2, 3, 4), "e", 0, 0), "CEditWidget" },
    { G.CFlashWidget("none.swf", 120, 40, "movie", "f", 0, 0), "CFlashWidget" },
    { G.CRadioButtonGroupWidget("yes", "no", nil, "r", 0, 0), "CRadioButtonGroupWidget" },
    { G.CProgressBarWidget(), "CProgressBarWidget" },
    { G.CProgressBarWidget("p", 0, 0), "CProgressBarWidget" },
    { G.CImageBoxWidget(), "CImageBoxWidget" },
    { G.CListWidget(), "CListWidget" },
    { G.CComboBoxWidget("c", 0, 0), "CComboBoxWidget" },
    { G.CScrollWidget(img, img, img, img, true, "s", 0, 0), "CScrollWidget" },
    { G.CSliderWidget(img, img, "s", 0, 0), "CSliderWidget" },
    { G.CTableWidget("t", 0, 0), "CTableWidget" },
    { G.CTabWidget("t", 0, 0), "CTabWidget" },
    { G.CTreeWidget(), "CTreeWidget" },
    { G.CTransformationWidget(), "CTransformationWidget" },
    { G.CTransformationWidget("frame"), "CTransformationWidget" },
  }
  for i, row in ipairs(made) do expect_eq(__get_type(row[1]), "kx.gui." .. row[2], "row " .. i) end
  expect_eq(G.CImageWidget(Name(""), "picture", 1, 0).GetId().c_str(), "picture")
  expect_eq(G.CTransformationWidget("frame").GetId().c_str(), "frame")
  -- The Flash player plays nothing here, but the widget still takes the movie's size.
  local flash = G.CFlashWidget("none.swf", 120, 40, "movie", "f", 0, 0)
  expect_eq(flash.GetSize().X, 120)
  expect_eq(__get_type(flash.GetFlash()), "kx.graphics.CFlash")
  expect_eq(__get_type(G.CClipWidget("c", 0, 0).GetClip()), "kx.misc.anim.CClip")
  -- A counted pointer takes a widget and gives it back.
  local ptr = G.CLabelWidgetPtrT(G.CLabelWidget(nil, "held", "held", 0, 0))
  expect_eq(ptr.get().GetText(), "held")
  expect_eq(__get_type(G.CTreeWidgetPtrT(G.CTreeWidget()).get()), "kx.gui.CTreeWidget")
end)

test("constructors that match no arguments are refused", function()
  for _, name in ipairs({ "CTimeLineWidget", "CToolbarWidget", "CTreeWidget.CNode" }) do
    expect_error(loadstring("return kx.gui." .. name .. "()"),
      "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for kx.gui." .. name .. "!\n")
  end
  expect_rows({
    { "G.CListWidget(1)", error = "Can't match constructor to create kx.gui.CListWidget" },
    { "G.CProgressBarWidget('p')", error = "Can't match constructor to create kx.gui.CProgressBarWidget" },
  })
end)

test("standard widgets: state, clamping and the rows of each", function()
  local img = image()
  local button = G.CButtonWidget(img, G.CLabelWidget(nil, "", "", 0, 0), "b", 0, 0)
  expect_eq(button.GetButtonStateInt(), button.GetButtonState())
  button.DisableButton(true)
  expect_eq(button.GetButtonState(), G.CButtonWidget.StateDisabled)
  expect_eq(button.GetButtonStateInt(), 3)
  button.DisableButton(false)
  expect_eq(button.GetButtonStateInt(), G.CButtonWidget.StateNormal)
  button.SetText("Play")
  expect_eq(button.GetText(), "Play")
  expect_eq(G.CButtonWidget(img, nil, "b", 0, 0).GetText(), "", "a button without label")

  local label = G.CLabelWidget(nil, "one", "l", 0, 0)
  label.SetText("two")
  expect_eq(label.GetText(), "two")
  for _, row in ipairs({ { 0, 0.1 }, { 1000, 100 }, { 2.5, 2.5 }, { -3, 0.1 } }) do
    label.SetFontScale(row[1])
    expect_true(near(label.GetFontScale(), row[2]), "font scale " .. row[1] .. " gives " .. label.GetFontScale())
  end

  local bar = G.CProgressBarWidget("p", 0, 0)
  bar.SetImages(img, img)
  for _, row in ipairs({ { 1.5, 1 }, { -1, 0 }, { 0.25, 0.25 } }) do
    bar.SetValue(row[1])
    expect_eq(bar.GetValue(), row[2], "progress " .. row[1])
  end

  local box = G.CCheckboxWidget(img, img, nil, "check", "x", 0, 0)
  box.Check(true, false)
  expect_true(box.IsChecked())
  box.SetUnspecifiedState()
  expect_false(box.IsChecked(), "the unspecified state")

  local group = G.CRadioButtonGroupWidget("yes", "no", nil, "r", 0, 0)
  expect_eq(group.GetChecked(), -1)
  group.Check(1)
  expect_eq(group.GetChecked(), 1)
  group.Check(5)
  expect_eq(group.GetChecked(), -1, "an index past the last box unchecks every box")

  local edit = G.CEditWidget(img, img, "", nil, G.FloatInsets(), "e", 0, 0)
  edit.SetMaxChars(3)
  edit.SetText("abcdef")
  expect_eq(edit.GetText(), "abc")

  local picture = G.CImageWidget(img, "i", 0, 0)
  picture.SetStretchType(G.CImageWidget.StretchNo)
  expect_eq(picture.GetStretchType(), 3)
  picture.SetImage(Name(""))
  picture.SetImage(img)
  expect_eq(__get_type(picture.GetImage()), "kx.graphics.CImage")
end)

test("list and combo box lines and selection", function()
  for _, w in ipairs({ G.CListWidget(), G.CComboBoxWidget("c", 0, 0) }) do
    local kind = __get_type(w)
    for _, line in ipairs({ "alpha", "beta", "gamma" }) do w.AddLine(line) end
    expect_eq(w.EnumLines(), 3, kind)
    expect_eq(w.GetLine(1), "beta", kind)
    expect_eq(w.FindLine("gamma"), 2, kind)
    expect_eq(w.FindLine("delta"), 4294967295, kind)
    w.SetLine(0, "first")
    w.RemoveLine(1)
    expect_eq(w.GetLine(1), "gamma", kind)
    w.SelectLine(1, false)
    expect_eq(w.GetSelectedLine(), 1, kind)
    w.ClearLines()
    expect_eq(w.EnumLines(), 0, kind)
  end
  local list = G.CListWidget()
  list.SetListHeight(4)
  list.SetLineJustifications(G.JustifyLeft or -1, G.JustifyTop or -1)
  expect_true(list.CalcHeightToFitLines(3) >= 0)
end)

test("scroll and slider values", function()
  local img = image()
  local scroll = G.CScrollWidget(img, img, img, img, true, "s", 0, 0)
  scroll.SetMaxValue(10)
  scroll.SetPageSize(2)
  scroll.SetValue(4)
  expect_eq(scroll.GetValue(), 4)
  expect_eq(scroll.GetMaxValue(), 10)
  expect_eq(scroll.GetPageSize(), 2)
  scroll.SetValue(50)
  expect_true(scroll.GetValue() <= 10, "the value stays within the range")
  local slider = G.CSliderWidget(img, img, "s", 0, 0)
  slider.SetValue(0.5, false)
  expect_eq(slider.GetValue(), 0.5)
end)

test("table rows and cells from a script's settings", function()
  local table = G.CTableWidget("t", 0, 0)
  local row = kx.core.CSettingsGroup("row")
  for _, width in ipairs({ "30", "50" }) do
    local cell = kx.core.CSettingsGroup("cell")
    cell.AddValue("width", width)
    cell.AddValue("height", "10")
    row.AddChild(cell, "cell")
  end
  local templates = kx.core.CSettingsGroup("templates")
  table.LoadRow(row, templates)
  table.LoadRow(row, templates)
  local count = table.GetCellsCount()
  expect_eq(count.X, 2)
  expect_eq(count.Y, 2)
  expect_eq(__get_type(table.GetCell(1, 1)), "kx.gui.CWidget")
  expect_eq(table.GetCell(2, 0), nil)
  expect_eq(table.GetCell(0, -1), nil)
  table.FitCells()
  table.ClearTable()
  expect_eq(table.GetCellsCount().Y, 0)
end)

test("tab panels: a table without panels answers nil", function()
  local tab = G.CTabWidget("t", 0, 0)
  expect_eq(tab.EnumPanels(), 0)
  expect_eq(tab.GetPanelContent(0), nil)
  expect_eq(tab.GetPanelContent(Name("none")), nil)
end)

-- A tree of a group with two children and a plain node, and a handler that vetoes moves while veto is set.
function make_tree()
  local tree = G.CTreeWidget()
  local img = image()
  tree_log, veto = {}, false
  function OnTree(t, event, node, second)
    tree_log[#tree_log + 1] = event .. ":" .. node.GetUserData() .. ":" .. (second and second.GetUserData() or "-")
    if event == G.CTreeWidget.EventCheckNodeParent then return not veto end
    return true
  end
  tree.SetEventHandler("OnTree")
  local group = tree.AddNode(img, "group", 0, 1)
  group.RaiseFlag(G.CTreeWidget.CNode.FlagGroup)
  local a = tree.AddNode(img, "a", group, 0, 2)
  local b = tree.AddNode(img, "b", group, 0, 3)
  local plain = tree.AddNode(img, "plain", 0, 4)
  return tree, group, a, b, plain
end

function ids(v)
  local out = {}
  for i = 0, v.size() - 1 do
    local node = v.at(i)
    out[#out + 1] = node and node.GetUserData() or "nil"
  end
  return table.concat(out, ",")
end

test("tree nodes: added, walked, moved with a veto from the handler, flags", function()
  local tree, group, a, b, plain = make_tree()
  expect_eq(table.concat(tree_log, " "), "0:1:- 0:2:- 0:3:- 0:4:-")
  expect_eq(tree.AddNode(image(), "refused", plain, 0, 9), nil, "a parent without FlagGroup")
  expect_eq(tree.GetFirstNode().GetText().c_str(), "group")
  expect_eq(group.GetFirstChild().GetNextSibling().GetUserData(), 3)
  expect_eq(b.GetPrevSibling().GetUserData(), 2)
  expect_eq(a.GetParent().GetUserData(), 1)
  expect_eq(tree.FindNodeByUserData(4).GetText().c_str(), "plain")

  tree_log, veto = {}, true
  expect_false(tree.MoveNode(plain, group, nil))
  expect_eq(table.concat(tree_log, " "), "3:4:1")
  expect_eq(plain.GetParent().GetUserData(), 0, "the vetoed node stays under the root")
  tree_log, veto = {}, false
  expect_true(tree.MoveNode(plain, group, nil))
  expect_eq(plain.GetParent().GetUserData(), 1)

  plain.RaiseFlag(G.CTreeWidget.CNode.FlagSelected)
  plain.RaiseFlag(G.CTreeWidget.CNode.FlagSelected + G.CTreeWidget.CNode.FlagExpanded)
  expect_false(plain.ReadFlag(G.CTreeWidget.CNode.FlagExpanded), "raise sets bits only when none is set")
  plain.ClearFlag(G.CTreeWidget.CNode.FlagSelected + G.CTreeWidget.CNode.FlagExpanded)
  expect_false(plain.ReadFlag(G.CTreeWidget.CNode.FlagSelected))

  local empty = G.CTreeWidget()
  expect_eq(empty.GetFirstNode(), nil)
  expect_eq(__get_typeex(__const(tree).GetFirstNode()), "kx.gui.CTreeWidget.CNode const")
end)

test("the selection through SelectedNodesT", function()
  local tree, group, a, b, plain = make_tree()
  for _, node in ipairs({ a, plain }) do node.RaiseFlag(G.CTreeWidget.CNode.FlagSelected) end
  local v = G.CTreeWidget.SelectedNodesT()
  expect_true(v.empty())
  expect_eq(v.capacity(), 0)
  expect_true(v.begin() == v._end())
  expect_true(v.rbegin() == v.rend())
  tree.GetSelectedNodes(v)
  expect_eq(ids(v), "2,4")
  v.push_back(b)
  v.push_back(nil)
  expect_eq(ids(v), "2,4,3,nil")
  expect_eq(v.front().GetUserData(), 2)
  expect_eq(v.back(), nil)
  expect_eq(v.rbegin().value, nil)
  expect_eq((v.rbegin() + 1).value.GetUserData(), 3)
  v.pop_back()

  local it = v.erase(v.begin())
  expect_eq(it.value.GetUserData(), 4)
  expect_eq(ids(v), "4,3")
  local at = v.insert(v._end(), group)
  expect_eq(at.value.GetUserData(), 1)
  expect_eq(ids(v), "4,3,1")
  expect_true(v.erase(v.begin() + 2) == v._end(), "erasing the last element gives the end")

  local other = G.CTreeWidget.SelectedNodesT(2, a)
  other.insert(other.begin() + 1, v.rbegin(), v.rend())
  expect_eq(ids(other), "2,3,4,2")
  v.assign(other.rbegin(), other.rend())
  expect_eq(ids(v), "2,4,3,2")
  v.assign(2, plain)
  expect_eq(ids(v), "4,4")
  expect_eq(ids(G.CTreeWidget.SelectedNodesT(3)), "nil,nil,nil")
  expect_eq(ids(G.CTreeWidget.SelectedNodesT(other)), "2,3,4,2")

  local walk, p = {}, other.begin()
  while p ~= other._end() do walk[#walk + 1] = p.value.GetUserData() p.inc() end
  expect_eq(table.concat(walk, ","), "2,3,4,2")
  expect_true(other.rbegin() < other.rend())
  expect_true(other.begin() <= other.begin())
  local q = other.begin()
  local r = q + 1
  expect_true(q == other.begin(), "+ leaves its operand")
  r.dec()
  expect_true(q == r)
  q.value = nil
  expect_eq(ids(other), "nil,3,4,2")
  other.resize(1, b)
  expect_eq(ids(other), "nil")
  other.clear()
  expect_true(other.empty())
end)

test("SelectedNodesT misuse is reported and changes nothing", function()
  local tree, group, a, b = make_tree()
  local v = G.CTreeWidget.SelectedNodesT()
  v.push_back(a)
  v.push_back(b)
  expect_report("invalid vector<T> subscript", function() return v.at(-1) end)
  expect_report("invalid vector<T> subscript", function() return v.at(2) end)
  expect_report("vector<T> too long", function() v.reserve(-1) end)
  -- The limit follows memory: a vector of pointers never reaches 256 MB, and growing past it is a report.
  local most = v.max_size()
  expect_true(most > 100000 and most * 8 <= 256 * 1024 * 1024, "max_size " .. most)
  expect_report("vector<T> too long", function() v.resize(most + 1, nil) end)
  expect_report("vector<T> too long", function() v.insert(v.begin(), most - 1, nil) end)
  expect_report("vector<T> too long", function() G.CTreeWidget.SelectedNodesT(most + 1) end)
  expect_report("front: the vector is empty", function() return G.CTreeWidget.SelectedNodesT().front() end)
  -- pop_back of an empty vector does nothing (a list's is refused).
  local empty = G.CTreeWidget.SelectedNodesT()
  empty.pop_back()
  expect_eq(empty.size(), 0)
  expect_report("iterator: no element at the end of the vector", function() local _ = v._end().value end)
  expect_report("iterator: the move leaves the vector", function() local _ = v.begin() - 1 end)
  expect_report("iterator: the iterators belong to different vectors",
    function() local _ = v.begin() < G.CTreeWidget.SelectedNodesT(2).begin() end)
  expect_report("iterator: the position belongs to another vector",
    function() return v.erase(G.CTreeWidget.SelectedNodesT(1).begin()) end)
  expect_report("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n",
    function() local c = __const(G.CTreeWidget.SelectedNodesT(1, a)).begin() c.value = b end)
  expect_eq(ids(v), "2,3")
  expect_rows({
    { function() return v.resize(1) end, error = "Can't match method to call" },
    { function() return v["end"] end, error = "MetaOperatorIndex: error - unknown symbol end" },
  })

  -- A holder made before the storage moved is stale; one made before a swap follows its element.
  local before = v.begin()
  v.reserve(100)
  expect_report("iterator: its vector's storage moved since the iterator was made", function() local _ = before.value end)
  local w = G.CTreeWidget.SelectedNodesT(1, group)
  local onA, onGroup = v.begin(), w.begin()
  v.swap(w)
  expect_eq(ids(v), "1")
  expect_eq(ids(w), "2,3")
  expect_eq(onA.value.GetUserData(), 2)
  expect_true(onA == w.begin(), "the holder now belongs to the other vector")
  expect_eq(onGroup.value.GetUserData(), 1)
  local kept = w.begin()
  w = nil
  collectgarbage("collect")
  expect_report("iterator: its vector is gone", function() local _ = kept.value end)
end)

test("a node the tree removed is refused, also inside a vector", function()
  local tree, group, a = make_tree()
  local v = G.CTreeWidget.SelectedNodesT(1, a)
  tree.RemoveNode(a)
  local gone = "kx.gui.CTreeWidget.CNode: the engine object behind this value no longer exists.\n"
  expect_report(gone, function() return a.GetUserData() end)
  expect_report(gone, function() return v.at(0).GetUserData() end)
end)

test("the transformation frame driven from Lua", function()
  local frame = G.CTransformationWidget("frame")
  frame.SetTransformFlags(G.CTransformationWidget.FlagCanResize + G.CTransformationWidget.FlagCanRotate)
  expect_eq(frame.GetTransformFlags(), 3)
  frame.SetPivot(kx.misc.FloatVector(5, 6))
  expect_eq(frame.GetPivot().X, 5)
  expect_eq(frame.GetDragType(), G.CTransformationWidget.NoDrag)
  local location = kx.misc.Location()
  frame.AddTransformingLocation(location)
  local out = kx.misc.Location()
  expect_true(frame.GetFirstTransformingLocation(out))
  expect_false(frame.GetNextTransformingLocation(out))
  frame.ResetTransformingLocations()
  expect_false(frame.GetFirstTransformingLocation(out))
end)

-- A widget compares the action a child sends up with its own (the combo box its list's "line_selected", the edit
-- box its scroll bars' "value_changed"): a nil action from a script is refused at the call, whichever widget takes it
-- and whichever sender comes with it, its own children among them.
test("an action sent up the tree by a script is a text: nil is refused before a widget reads it", function()
  local img = image()
  local refused = "OnChildAction: the action is nil; a widget's action is a text.\n"
  local widgets = {
    G.CEditWidget(img, img, "text", nil, G.FloatInsets(1, 2, 3, 4), "e", 0, 0), G.CListWidget(),
    G.CComboBoxWidget("c", 0, 0), G.CTableWidget("t", 0, 0), G.CTabWidget("t", 0, 0), G.CWidget("w", 0, 0),
    G.CWindow(),
  }
  for _, w in ipairs(widgets) do
    local senders, walk = { G.CWidget("s", 0, 0) }, w.GetWidgets()
    while not walk.IsEnd() do
      senders[#senders + 1] = walk.Get().get()
      walk.Next()
    end
    for _, sender in ipairs(senders) do
      expect_report(refused, function() w.OnChildAction(nil, sender) end)
      w.OnChildAction("not_an_action", sender) -- a text a widget does not know is left alone
    end
  end
  expect_report("SuperOnChildAction: the action is nil; a widget's action is a text.\n",
    function() G.CWindow().SuperOnChildAction(nil, G.CWidget("s", 0, 0)) end)
  expect_eq(#take_reports(), 0)
end)
