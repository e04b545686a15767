-- Overload resolution, argument conversions and the two kinds of reports. F, G, H and K are
-- declared on probe.Base: called on a Derived they are found through the base, whose name the
-- reports carry.

local d = probe.Derived()

test("the best-scoring overload is called", function()
  local cases = {
    { function() return d.F(true) end, "f(bool)" },
    { function() return d.G("s") end, "g(const char*)" },
    { function() return d.G(nil) end, "g(const char*)" },
    { function() return d.H(3) end, "h(int)" },
    { function() return d.H(false) end, "h(bool)" },
    { function() return d.K(1) end, "k" },
    { function() return __const(probe.Derived()).K(1) end, "k const" },
    { function() return probe.Pick(1) end, "pick(int)" },
    { function() return probe.Pick("x") end, "pick(const char*)" },
  }
  for i, c in ipairs(cases) do expect_eq(c[1](), c[2], "case " .. i) end
end)

test("numbers and booleans convert as the parameter type says", function()
  expect_eq(d.EchoUnsigned(-1), 4294967295)
  expect_eq(d.EchoUnsigned(true), 1)
  expect_eq(d.EchoInt(3.9), 3)
  expect_eq(d.EchoInt(-3.9), -3)
  expect_eq(d.EchoInt(true), 1)
  expect_eq(d.EchoBool(0.5), false)
  expect_eq(d.EchoBool(2), true)
  expect_eq(d.Text(nil), "<null>")
  expect_eq(d.WideLength("h\195\169llo"), 5)
  expect_eq(d.WideLength(nil), -1)
  expect_eq(probe.Twice(2.7), 4)
  expect_eq(probe.Half(3), 1.5)
end)

test("ambiguity lists the tied candidates and the arguments", function()
  expect_report(
    "Can't match method to call 'probe.Base.F', candidates are:\n" ..
    "F(int)\nF(float)\n" ..
    "Parameters are:\n* number\n" ..
    "Caused by: ambiguity.\n",
    function() return d.F(1) end)
end)

test("no one can be used lists every overload and describes each argument", function()
  local other = probe.Base()
  expect_report(
    "Can't match method to call 'probe.Base.F', candidates are:\n" ..
    "F(int)\nF(float)\nF(bool)\n" ..
    "Parameters are:\n* lua type: nil\n* number\n* string\n* custom class: probe.Base\n* table\n" ..
    "Caused by: no one can be used.\n",
    function() return d.F(nil, 2, "s", other, {}) end)
  expect_report(
    "Can't match method to call 'probe.Derived.DerivedOnly const', candidates are:\n" ..
    "DerivedOnly() const\n" ..
    "Parameters are:\n* custom class: const probe.Base\n" ..
    "Caused by: no one can be used.\n",
    function() return __const(probe.Derived()).DerivedOnly(__const(other)) end)
  expect_report(
    "Can't match function to call probe.Sum3, candidates are:\n" ..
    "probe.Sum3(int, int, int)\n" ..
    "Parameters are:\nNone\n" ..
    "Caused by: no one can be used.\n",
    function() return probe.Sum3() end)
end)

test("a method's only overload reports any call its arguments do not fit exactly", function()
  local cases = {
    { function() return d.EchoInt() end, "None\n" },
    { function() return d.EchoInt(1, 2) end, "* number\n* number\n" },
    { function() return d.EchoInt("3") end, "* string\n" },
    { function() return d.EchoInt(nil) end, "* lua type: nil\n" },
  }
  for _, c in ipairs(cases) do
    expect_report("Can't match method to call 'probe.Derived.EchoInt', candidates are:\nEchoInt(int) const\n" ..
      "Parameters are:\n" .. c[2] .. "Caused by: no one can be used.\n", c[1])
  end
  local v = __const(probe.Vec(1, 2))
  expect_report("Can't match method to call 'probe.Vec.Scale const', candidates are:\nScale(float)\n" ..
    "Parameters are:\n* number\n" .. "Caused by: no one can be used.\n", function() return v.Scale(2) end)
  expect_eq(v.x, 1)
end)

test("a non-const method on a const object cannot be used", function()
  local c = __const(probe.Derived())
  expect_report(
    "Can't match method to call 'probe.Base.F const', candidates are:\n" ..
    "F(int)\nF(float)\nF(bool)\n" ..
    "Parameters are:\n* boolean\n" ..
    "Caused by: no one can be used.\n",
    function() return c.F(true) end)
end)

test("constructors are chosen by their arguments", function()
  local v = probe.Vec(3, 4)
  expect_eq(v.Length(), 5)
  expect_eq(probe.Vec().Length(), 0)
  expect_report(
    "Can't match constructor to create probe.Vec, candidates are:\n" ..
    "Vec()\nVec(float, float)\n" ..
    "Parameters are:\n* string\n" ..
    "Caused by: no one can be used.",
    function() return probe.Vec("x") end)
end)

test("a same-signature overload declared twice replaces the first", function()
  expect_eq(probe.Twice(21), 42)
end)

test("a foreign userdata is never read as an engine object", function()
  expect_report(
    "Can't match method to call 'probe.Derived.BaseName', candidates are:\n" ..
    "BaseName(const probe.Base*) const\n" ..
    "Parameters are:\n* unknown\n" ..
    "Caused by: no one can be used.\n",
    function() return d.BaseName(newproxy(true)) end)
  expect_eq(__get_type(io.stdout), "userdata")
  expect_eq(__const(io.stdout), io.stdout)
end)
