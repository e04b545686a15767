-- Bound objects: lookup through bases, members, operators, results and who owns what.

test("methods are found through the base class and run on the converted pointer", function()
  local d = probe.Derived()
  expect_eq(d.Name(), "derived")
  expect_eq(d.BaseValue(), 7)
  expect_eq(d.DerivedOnly(), 42)
  expect_eq(probe.Base().Name(), "base")
end)

test("a method closure keeps its object and its own pointer", function()
  local f = probe.Derived().DerivedOnly
  local g = probe.Base().Name
  collectgarbage("collect")
  expect_eq(f(), 42)
  expect_eq(g(), "base")
  local a, b = probe.Derived(), probe.Base()
  local fa, fb = a.Name, b.Name -- two lookups through the same class do not disturb each other
  expect_eq(fa(), "derived")
  expect_eq(fb(), "base")
end)

test("methods come before members and constants; members and constants through bases", function()
  local d = probe.Derived()
  expect_eq(d.value, 5)
  expect_eq(d.baseValue, 7)
  expect_eq(d.Answer, 42)
  d.baseValue = 9
  expect_eq(d.BaseValue(), 9)
  d.value = 2.9
  expect_eq(d.value, 2)
end)

test("reading or writing an unknown name or a non-string key is reported", function()
  local d = probe.Derived()
  expect_report("MetaOperatorIndex: error - unknown symbol Nope.\n", function() local _ = d.Nope end)
  expect_report("MetaOperatorIndex: error - unknown symbol Nope.\n", function() d.Nope = 1 end)
  local byNumber = "probe.Derived has fields and methods named by strings, not by a number.\n"
  expect_report("MetaOperatorIndex: " .. byNumber, function() local _ = d[1] end)
  expect_report("MetaOperatorNewIndex: " .. byNumber, function() d[1] = 1 end)
  expect_report("MetaOperatorNewIndex: probe.Derived has fields and methods named by strings, not by a table.\n",
    function() d[{}] = 1 end)
  expect_eq(select("#", (function() local ok = pcall(function() return d.Nope end) take_reports() return ok end)()), 1)
end)

test("members of a const object cannot be assigned", function()
  local d = __const(probe.Derived())
  expect_report("MetaOperatorNewIndex: can't assign a value to a member 'value' of a const object.\n",
    function() d.value = 1 end)
  expect_eq(d.value, 5)
end)

test("a class-typed member is a reference into its owner", function()
  local d = probe.Derived()
  local pos = d.pos
  pos.x = 10
  expect_eq(d.pos.x, 10)
  expect_eq(d.TakeConstRef(d.pos), d.pos.Length())
  d = nil
  collectgarbage("collect")
  expect_eq(pos.x, 10) -- the reference keeps the owner alive
  local c = __const(probe.Derived())
  expect_eq(__get_typeex(c.pos), "probe.Vec const")
end)

test("assigning a class-typed member copies the value in", function()
  local d = probe.Derived()
  d.pos = probe.Vec(6, 8)
  expect_eq(d.pos.Length(), 10)
  expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
    function() d.pos = "x" end)
end)

test("operators dispatch on whichever operand has them", function()
  local v = probe.Vec(1, 2)
  local cases = {
    { v + probe.Vec(10, 20), "(11, 22)" },
    { 2 + v, "(3, 4)" },
    { v + 2, "(3, 4)" },
    { -v, "(-1, -2)" },
  }
  for i, c in ipairs(cases) do expect_eq(tostring(c[1]), c[2], "case " .. i) end
  expect_true(probe.Vec(1, 2) == v, "equal vectors")
  expect_false(probe.Vec(2, 2) == v, "different vectors")
  expect_report(
    "Can't match method to call 'probe.Vec.__add', candidates are:\n" ..
    "__add(const probe.Vec&, const probe.Vec&) const\n__add(float, const probe.Vec&) const\n" ..
    "__add(const probe.Vec&, float) const\n" ..
    "Parameters are:\n* custom class: probe.Vec\n* string\n" ..
    "Caused by: no one can be used.\n",
    function() local _ = v + "x" end)
end)

test("pointer, reference and value parameters", function()
  local d = probe.Derived()
  local v = probe.Vec(3, 4)
  expect_eq(d.TakeRef(v), 4)
  expect_eq(v.x, 4) -- a reference parameter changes the object
  expect_eq(d.TakeValue(v), 4)
  expect_eq(v.x, 4) -- a by-value parameter works on a copy
  expect_eq(d.TakeConstRef(__const(v)), 5.656854152679443)
  expect_true(d.IsNullBase(nil), "nil is a null pointer")
  expect_false(d.IsNullBase(d), "a derived object converts")
  expect_eq(d.BaseName(d), "derived")
  -- a const object does not fit a non-const reference
  expect_report(
    "Can't match method to call 'probe.Derived.TakeRef', candidates are:\n" ..
    "TakeRef(probe.Vec&)\n" ..
    "Parameters are:\n* custom class: const probe.Vec\n" ..
    "Caused by: no one can be used.\n",
    function() return d.TakeRef(__const(probe.Vec())) end)
end)

test("results: null gives nil, references are borrowed, values are owned", function()
  local d = probe.Derived()
  expect_eq(d.NullPtr(), nil)
  expect_eq(select("#", d.NullPtr()), 1)
  expect_eq(__get_typeex(d.PosRef()), "probe.Vec")
  expect_eq(__get_typeex(d.PosConstRef()), "probe.Vec const")
  expect_eq(__get_typeex(d.PosPtr()), "probe.Vec")
  expect_eq(__get_typeex(d.MakeVec(1, 2)), "probe.Vec owned")
  d.PosRef().x = 11
  expect_eq(d.pos.x, 11)
  expect_report(
    "Can't match method to call 'probe.Vec.Scale const', candidates are:\n" ..
    "Scale(float)\n" ..
    "Parameters are:\n* number\n" ..
    "Caused by: no one can be used.\n",
    function() return d.PosConstRef().Scale(2) end)
end)

test("owned copies are destroyed when collected, borrowed objects never", function()
  collectgarbage("collect")
  local base = probe.TrackedAlive()
  local d = probe.Derived() -- holds one Tracked of its own
  collectgarbage("collect")
  expect_eq(probe.TrackedAlive(), base + 1)
  do
    local owned = d.MakeTracked(5)
    local borrowed = d.Borrowed()
    expect_eq(owned.Id(), 5)
    expect_eq(borrowed.Id(), 99)
    expect_eq(probe.TrackedAlive(), base + 2)
  end
  collectgarbage("collect")
  expect_eq(probe.TrackedAlive(), base + 1)
  d = nil
  collectgarbage("collect")
  expect_eq(probe.TrackedAlive(), base)
end)

test("an explicit constructor is never used for conversion", function()
  local d = probe.Derived()
  expect_eq(d.TrackedText(probe.Tracked(3)), "tracked 3")
  expect_report(
    "Can't match method to call 'probe.Derived.TrackedText', candidates are:\n" ..
    "TrackedText(const probe.Tracked&) const\n" ..
    "Parameters are:\n* number\n" ..
    "Caused by: no one can be used.\n",
    function() return d.TrackedText(3) end)
end)

test("free functions taking the object first are methods; their constness follows the object parameter", function()
  local d = probe.Derived()
  expect_eq(d.ModeText(probe.ModeOn), "on")
  expect_eq(d.ValuePlus(2), 7)
  expect_eq(__const(probe.Derived()).ValuePlus(1), 6)
  expect_report(
    "Can't match method to call 'probe.Derived.ModeText', candidates are:\n" ..
    "ModeText(enum probe::Mode)\n" ..
    "Parameters are:\n* string\n" ..
    "Caused by: no one can be used.\n",
    function() return d.ModeText("on") end)
end)

test("adopt policies move ownership between Lua and the engine", function()
  collectgarbage("collect")
  local base = probe.TrackedAlive()
  do
    local t = probe.NewTracked(1) -- Lua takes the returned object
    expect_eq(__get_typeex(t), "probe.Tracked owned")
  end
  collectgarbage("collect")
  expect_eq(probe.TrackedAlive(), base)
  do
    local t = probe.NewTracked(2)
    probe.Keep(t) -- the engine takes it: collecting the userdata leaves it alone
    expect_eq(__get_typeex(t), "probe.Tracked")
  end
  collectgarbage("collect")
  expect_eq(probe.TrackedAlive(), base + 1)
  probe.DropKept()
  expect_eq(probe.TrackedAlive(), base)
  local borrowed = probe.NewTrackedBorrowed(3)
  expect_eq(__get_typeex(borrowed), "probe.Tracked")
  probe.Keep(borrowed)
  probe.DropKept()
end)

test("a method read from one object never answers for another", function()
  local a = probe.Derived()
  a.baseValue = 3
  BaseValue = a.BaseValue -- a global named like the method
  local b = probe.Derived()
  expect_eq(b.BaseValue(), 7)
  expect_eq(BaseValue(), 3)
  BaseValue = nil
end)

test("a method read again is the same function while it lives, and never answers for a later value", function()
  local a = probe.Gadget(1)
  expect_true(a.Id == a.Id, "two reads of one value's method")
  expect_true(a.Id ~= probe.Gadget(1).Id, "the same method of two values")
  -- Values read and collected in rounds: new values take their addresses, and each must still answer for itself.
  for round = 1, 10 do
    local values = {}
    for i = 1, 300 do
      values[i] = probe.Gadget(i)
      local _ = values[i].Id
    end
    values = nil
    collectgarbage("collect")
    for i = 1, 300 do
      local v = probe.Gadget(round * 1000 + i)
      expect_eq(v.Id(), round * 1000 + i)
    end
  end
  -- A method read by hand through the metatable with something else is refused as before.
  local index = getmetatable(a).__index
  expect_eq(index(a, "Id")(), 1)
  expect_report("MetaOperatorIndex: the indexed value is a table, not an engine object.\n",
                function() expect_eq(index({}, "Id"), nil) end)
end)
