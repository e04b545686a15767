-- Declaration families: free properties, method operators, pairs, pointer classes, object constants.

test("free properties read through the getter and write through the setter", function()
  local d = probe.Derived()
  expect_eq(d.doubled, 10)
  d.doubled = 8
  expect_eq(d.value, 4)
  expect_eq(d.name, "derived")
  expect_report("FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n",
    function() d.name = "x" end)
  expect_report("FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\n" ..
    "Parameters are:\n* string\n", function() d.doubled = "x" end)
  expect_eq(d.value, 4)
end)

test("an operator bound to a member function takes the object first", function()
  expect_eq(tostring(probe.Vec(1, 2) * 3), "(3, 6)")
  expect_report(
    "Can't match method to call 'probe.Vec.__mul', candidates are:\n" ..
    "__mul(float) const\n" ..
    "Parameters are:\n* number\n* custom class: probe.Vec\n" ..
    "Caused by: no one can be used.\n",
    function() local _ = 3 * probe.Vec(1, 2) end)
end)

test("pairs have first and second, and a default constructor", function()
  local d = probe.Derived()
  expect_eq(d.pair.first, 1)
  expect_eq(d.pair.second, 2.5)
  d.pair.first = 9
  expect_eq(d.pair.first, 9)
  local p = probe.IntFloatPair()
  expect_eq(p.first, 0)
end)

test("a pointer class stands in for its object and shares its ownership", function()
  collectgarbage("collect")
  local base = probe.GadgetsAlive()
  local ptr = probe.GadgetPtrT(probe.Gadget(7))
  expect_eq(ptr.Id(), 7) -- methods of the pointee through the up-cast
  expect_eq(ptr.get().Id(), 7)
  collectgarbage("collect") -- the script's value of the gadget gives its count back
  expect_eq(probe.RefsOf(ptr), 1)
  probe.HoldGadget(ptr)
  expect_eq(probe.RefsOf(ptr), 2)
  ptr = nil
  collectgarbage("collect")
  expect_eq(probe.GadgetsAlive(), base + 1) -- the engine's reference keeps it
  probe.DropGadgets()
  expect_eq(probe.GadgetsAlive(), base)
  -- a raw object converts to a temporary pointer: the engine's copy keeps a reference
  local g = probe.Gadget(8)
  probe.HoldGadget(g)
  g = nil
  collectgarbage("collect")
  expect_eq(probe.GadgetsAlive(), base + 1)
  probe.DropGadgets()
  expect_eq(probe.GadgetsAlive(), base)
end)

test("an object constant is the engine's object, never owned by Lua", function()
  expect_eq(__get_typeex(probe.SharedObject), "probe.Derived")
  expect_eq(probe.SharedObject.Name(), "derived")
end)
