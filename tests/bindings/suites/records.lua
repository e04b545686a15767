-- Records and their declarers: insets, a location with record fields, list iterators, pointer
-- classes, constructor overloads and the refusals of fields no script may assign.

test("insets take left, top, right, bottom and lie as Left, Right, Top, Bottom", function()
  local i = probe.FloatInsets(1, 2, 3, 4)
  local cases = { { "Left", 1 }, { "Top", 2 }, { "Right", 3 }, { "Bottom", 4 } }
  for _, c in ipairs(cases) do expect_eq(i[c[1]], c[2], c[1]) end
  local zero = probe.IntInsets()
  for _, c in ipairs(cases) do expect_eq(zero[c[1]], 0, c[1]) end
  expect_eq(probe.IntInsets(1.9, -1.9, 0, 0).Top, -1)
  i.Top = true -- a boolean converts to a number
  expect_eq(i.Top, 1)
  expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
    function() i.Top = "3" end)
  expect_eq(i.Top, 1)
  expect_report(
    "Can't match constructor to create probe.FloatInsets, candidates are:\n" ..
    "FloatInsets()\nFloatInsets(float, float, float, float)\n" ..
    "Parameters are:\n* number\n* number\n* number\n" ..
    "Caused by: no one can be used.",
    function() return probe.FloatInsets(1, 2, 3) end)
end)

test("a record field is a reference: assigning through it changes the owner", function()
  local loc = probe.Location()
  loc.Pos.X = 7
  expect_eq(loc.Pos.X, 7)
  local p = loc.Pos
  p.Y = 8
  expect_eq(loc.Pos.Y, 8)
  loc.Contour.Point(2).X = 5
  expect_eq(loc.Contour.Point(2).X, 5)
  loc.Pos = probe.FloatVector(1, 2) -- a record assigned whole is copied in
  expect_eq(loc.Pos.X + loc.Pos.Y, 3)
  expect_eq(p.X, 1)
  loc = nil
  collectgarbage("collect")
  expect_eq(p.Y, 2) -- the reference keeps its owner alive
end)

test("a const object refuses assignment, also through its record fields", function()
  local c = __const(probe.Location())
  expect_report("MetaOperatorNewIndex: can't assign a value to a member 'Angle' of a const object.\n",
    function() c.Angle = 1 end)
  expect_eq(__get_typeex(c.Pos), "probe.FloatVector const")
  expect_report("MetaOperatorNewIndex: can't assign a value to a member 'X' of a const object.\n",
    function() c.Pos.X = 1 end)
  expect_eq(c.Pos.X, 0)
end)

test("const fields and fields without assignment are refused", function()
  local s = probe.Sealed()
  local cases = {
    { function() s.serial = 4 end, "MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n" },
    { function() s.anchor = nil end, "MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n" },
    { function() s.frozen = s.frozen end,
      "MemberClass::PerformNewIndexOperator: left value has no assign operator.\n" },
  }
  for _, c in ipairs(cases) do expect_report(c[2], c[1]) end
  expect_eq(s.serial, 3)
  expect_eq(s.anchor, nil)
end)

test("constructors are chosen by score, converting a value when that is the only way", function()
  local poly = probe.Poly4()
  poly.Point(0).X = 2
  poly.Point(1).X = 5
  local loc = probe.Location(poly) -- the converting constructor beats the explicit copy
  expect_eq(loc.Pos.X, 2)
  expect_eq(loc.Contour.Point(1).X, 3)
  expect_eq(probe.Location(loc).Pos.X, 2)
  expect_eq(probe.Location(probe.FloatVector(1, 1), poly, 0.5).Angle, 0.5)
  local cases = {
    { function() return probe.Marker(loc) end, "location" },
    { function() return probe.Marker(poly) end, "poly" },
    { function() return probe.Marker(probe.FloatVector(), 2) end, "vector, float" },
    { function() return probe.Marker(1, true) end, "int, int" },
  }
  for i, c in ipairs(cases) do expect_eq(c[1]().How(), c[2], "case " .. i) end
  expect_eq(probe.AngleOf(poly), 0) -- a Poly4 converts to a temporary Location (score 3)
end)

test("list iterators walk their list and stop at the end", function()
  local path = probe.Path()
  local xs, it = {}, path.Points()
  while not it.IsEnd() do
    xs[#xs + 1] = it.Get().x
    it.Next()
  end
  expect_eq(table.concat(xs, ","), "1,3")
  it.Next() -- past the end changes nothing
  expect_true(it.IsEnd())
  expect_report("Get: the iterator is at the end of its list.\n", function() return it.Get() end)
  expect_true(path.Nowhere().IsEnd(), "an iterator without a list")
  local first = path.Points()
  first.Get().x = 10 -- the non-const Get gives the element itself
  local c = path.ConstPoints()
  expect_eq(c.Get().x, 10)
  expect_eq(__get_typeex(c.Get()), "probe.Vec const")
  expect_eq(__get_type(first), "probe.Path.VecIteratorT")
  expect_eq(type(probe.Path.ConstVecIteratorT), "table")
end)

test("a pointer class shares a script-made object: one more count", function()
  collectgarbage("collect")
  local base = probe.GadgetsAlive()
  local g = probe.Gadget(5)
  expect_eq(__get_typeex(g), "probe.Gadget owned")
  local p = probe.GadgetPtrT(g)
  expect_eq(__get_typeex(g), "probe.Gadget owned") -- the script's count stays
  expect_eq(probe.RefsOf(p), 2)
  g = nil
  collectgarbage("collect")
  expect_eq(probe.RefsOf(p), 1)
  expect_eq(probe.GadgetsAlive(), base + 1)
  expect_eq(p.get().Id(), 5)
  p = nil
  collectgarbage("collect")
  expect_eq(probe.GadgetsAlive(), base) -- the pointer's reference was the last
  expect_eq(probe.EmptyGadgetPtr().get(), nil)
end)

test("adopting during a conversion takes the converted argument, not the first", function()
  collectgarbage("collect")
  local base = probe.GadgetsAlive()
  local g = probe.Gadget(6)
  probe.HoldGadgetAt(0, g)
  expect_eq(__get_typeex(g), "probe.Gadget owned")
  expect_eq(probe.RefsOf(probe.GadgetPtrT(g)), 3) -- the script, the engine and this pointer
  g = nil
  collectgarbage("collect")
  expect_eq(probe.GadgetsAlive(), base + 1)
  probe.DropGadgets()
  expect_eq(probe.GadgetsAlive(), base)
end)

test("a reference returned by a method keeps its Lua-owned object alive", function()
  local pos = probe.Derived().PosRef()
  collectgarbage("collect")
  pos.x = 12
  expect_eq(pos.Length() > 12, true)
end)

test("constant tables land in classes and namespaces; derived class tables inherit", function()
  expect_eq(probe.LevelHigh, 3)
  expect_eq(probe.Derived.LevelLow, 1)
  expect_eq(probe.Derived().LevelHigh, 3)
  expect_eq(probe.Derived.Answer, 42) -- declared on the base
end)

test("a class declared without a name is published under its type key's name", function()
  local flag = probe.MakeFlag()
  local name = __get_type(flag)
  expect_eq(name:sub(1, 6), "probe.")
  expect_true(string.find(name, "pair", 1, true), "the key's name")
  expect_eq(type(probe[name:sub(7)]), "table")
  expect_eq(flag.second, 0.5)
  expect_eq(probe.FlagValue(flag), 0.5)
  expect_eq(probe.FlagValue(probe[name:sub(7)]()), -1)
end)
