-- Namespaces, dotted publication and the built-in functions of every host.

test("dotted publication nests tables", function()
  expect_eq(type(kx), "table")
  expect_eq(type(kx.gui), "table")
  expect_eq(kx.gui.KX_LEFT, 10000)
  expect_eq(probe.Version, 3)
end)

test("class tables carry their full name and constants", function()
  expect_eq(probe.Derived.__KXBIND_LUANAMESPACEDESCRIPTIONTAG, "probe.Derived")
  expect_eq(probe.Base.Answer, 42)
  -- inherited constants are copied into the derived table; the base's own value wins a clash
  expect_eq(probe.Derived.Answer, 42)
  expect_eq(probe.Derived.Shadowed, 1)
end)

test("__get_type names values", function()
  local d = probe.Derived()
  local cases = {
    { {}, "nil" }, { {1}, "number" }, { {"s"}, "string" }, { {{}}, "table" },
    { {print}, "function" }, { {d}, "probe.Derived" }, { {1, d}, "probe.Derived" }, { {d, 1}, "number" },
  }
  for i, c in ipairs(cases) do
    expect_eq(__get_type(unpack(c[1])), c[2], "case " .. i)
  end
end)

test("__get_typeex adds const and owned", function()
  local owned = probe.Derived()
  expect_eq(__get_typeex(owned), "probe.Derived owned")
  expect_eq(__get_typeex(probe.Shared()), "probe.Derived")
  expect_eq(__get_typeex(__const(probe.Shared())), "probe.Derived const")
  expect_eq(__get_typeex(__const(owned)), "probe.Derived const owned")
  expect_eq(__get_typeex(__const(owned, false)), "probe.Derived owned")
end)

test("__get_rtti_type names the native type key", function()
  expect_true(string.find(__get_rtti_type(probe.Derived()), "probe::Derived", 1, true), "rtti name")
  expect_eq(__get_rtti_type(2), "number")
end)

test("__const marks that very object and returns other values unchanged", function()
  local d = probe.Derived()
  expect_true(rawequal(__const(d), d))
  expect_eq(__const(5), 5)
  expect_eq(__const(), nil)
  expect_eq(select("#", __const()), 1)
end)

test("__cast converts along the class adapters", function()
  local d = probe.Derived()
  local b = __cast(d, "probe.Base")
  expect_eq(__get_typeex(b), "probe.Base")
  expect_eq(b.Name(), "derived")
  local back = __cast(b, probe.Derived)
  expect_eq(back.DerivedOnly(), 42)
  -- a plain base object is not a Derived: no conversion, no report
  expect_eq(__cast(probe.Base(), "probe.Derived"), nil)
  expect_eq(__cast(probe.Vec(), "probe.Base"), nil)
  expect_eq(__get_typeex(__cast(__const(d), "probe.Base")), "probe.Base const")
end)

test("__cast reports its errors", function()
  expect_report("LuaCast: missings parameters", function() return __cast(probe.Derived()) end)
  expect_report("LuaCast: the value to cast is table, not an engine object.\n", function() return __cast({}, "probe.Base") end)
  expect_report("LuaCast: the value to cast is nil, not an engine object.\n", function()
    return __cast(nil, "probe.Base")
  end)
  expect_report("LuaCast: can't retreive target type name", function() return __cast(probe.Derived(), 5) end)
  expect_report("LuaCast: can't target generic class for nope", function() return __cast(probe.Derived(), "nope") end)
  expect_report("LuaCastUnsafe: the value to cast is number, not an engine object.\n", function() return __cast_unsafe(1, "probe.Base") end)
  expect_eq(__cast_unsafe(probe.Derived(), "nope"), nil)
  expect_eq(__get_type(__cast_unsafe(probe.Derived(), probe.Base)), "probe.Base")
end)

-- __cast_unsafe once read any address as an object of any class: another class's object as the target's bytes, or a
-- raw pointer (a light userdata a script found in a table). It converts as __cast does now.
test("__cast_unsafe runs no class's methods on another's bytes", function()
  expect_eq(__cast_unsafe(kx.misc.FloatVector(1, 2), std.wstring), nil)
  expect_eq(__cast_unsafe(probe.Vec(3, 4), "probe.Base"), nil)
  local base = __cast_unsafe(probe.Derived(), probe.Base)
  expect_eq(__get_type(__cast_unsafe(base, probe.Derived)), "probe.Derived")
  -- A value read often has a table of its own methods, which holds one light userdata key.
  local v = probe.Vec(3, 4)
  for _ = 1, 40 do local _ = v.Length end
  local raw
  for k in pairs(getmetatable(v).__index) do if type(k) == "userdata" then raw = k end end
  expect_true(raw ~= nil and type(raw) == "userdata", "a light userdata at hand")
  expect_report("LuaCastUnsafe: the value to cast is userdata, not an engine object.\n",
    function() return __cast_unsafe(raw, std.wstring) end)
end)

test("a function declared under a class path lands in the class table", function()
  -- probe.Derived was published before; namespace tables that already exist keep their contents
  expect_eq(type(probe.Derived), "table")
  expect_eq(getmetatable(probe.Derived).__call ~= nil, true)
end)
