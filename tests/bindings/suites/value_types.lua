-- The fixed-capacity strings of kx and the value classes of kx.misc. Cases are tables of
-- { expression, expected } or { expression, error = "prefix" }.

A24, A32, W28 = kx.StringA24, kx.StringA32, kx.StringW28
FV, IV, FR, IR, SR = kx.misc.FloatVector, kx.misc.IntVector, kx.misc.FloatRect, kx.misc.IntRect, kx.misc.ShortRect
function fields(r) return table.concat({ r.X, r.Y, r.Width, r.Height }, ",") end
function xy(v) return v.X .. "," .. v.Y end

test("the nine fixed-capacity string classes", function()
  local names = { "StringA24", "StringA32", "StringA40", "StringA56", "StringA88", "StringA120",
                  "StringW28", "StringW60", "StringW124" }
  for _, name in ipairs(names) do
    expect_eq(kx[name]("ab").c_str(), "ab", name)
    expect_eq(__get_type(kx[name]()), "kx." .. name)
  end
  expect_rows({
    { "A24().c_str()", "" }, { "A24().empty()", true }, { "A24('x').empty()", false },
    { "A24('abcabc').find('bc', 2)", 4 }, { "A24('abcabc').find('bc', 5)", 4294967295 },
    { "A24('abcabc').find('bc', 1.9)", 1 }, { "A24('abc').find('', 3)", 3 }, { "A24('abc').find('a', 100)", 4294967295 },
    { "A24('abc').find('a', -1)", 4294967295 },
    { "(A24('ab') + 'c').c_str()", "abc" }, { "('c' + A24('ab')).c_str()", "cab" }, { "(A24('ab') + '12').c_str()", "ab12" },
    { "(A24('ab') + A24('cd')).c_str()", "abcd" }, { "__get_type(A24('ab') + 'c')", "kx.StringA24" },
    { "A24('ab') + 1", error = "Can't match method to call 'kx.StringA24.__add'" },
    { "A24('ab') + A32('x')", error = "Can't match method to call 'kx.StringA24.__add'" },
    { "A24(5)", error = "Can't match constructor to create kx.StringA24" },
    { "A24(A24('a'))", error = "Can't match constructor to create kx.StringA24" },
    { "A24('a'):c_str()", error = "Can't match method to call 'kx.StringA24.c_str'" },
    { "A24('a').find('a')", error = "Can't match method to call 'kx.StringA24.find'" },
    { "A24('a\\0b').c_str()", "a" }, { "tostring(A24('ab'))", "ab" },
    { "A24('ab') == A24('ab')", true }, { "A24('ab') == A24('ba')", false }, { "A24('ab') == A32('ab')", false },
    { "A24('ab') == 'ab'", false }, { "getmetatable(A24('ab')).__eq(A24('ab'), 'ab')", true },
    { "getmetatable(A24('ab')).__eq(A24('ab'), 'abc')", false },
    { "__const(A24('ab')).find('b', 0)", 1 },
    { "W28('h\\195\\169').c_str()", "h\195\169" }, { "W28('\\195\\169ab').find('a', 0)", 1 },
    { "(W28('\\195\\169') + 'x').c_str()", "\195\169x" }, { "W28('ab') == W28('ab')", true },
  })
end)

test("text longer than a fixed-capacity string is cut to its capacity", function()
  expect_rows({
    { "A24(string.rep('x', 30)).c_str()", string.rep("x", 23) },
    { "(A24(string.rep('x', 20)) + string.rep('y', 10)).c_str()", string.rep("x", 20) .. "yyy" },
    { "W28(string.rep('\\195\\169', 40)).c_str()", string.rep("\195\169", 27) },
    { "A24(string.rep('x', 30)) == A24(string.rep('x', 23))", true },
  })
end)

test("vectors: constructors, operators and methods", function()
  iv, fv = IV(5, 5), FV(0.5, -0.5)
  m = kx.misc.FloatMatrix(1, 0, 0, 0, 1, 0, 10, 20, 1)
  m2 = kx.misc.FloatMatrix(1.5, 0, 0, 0, 1, 0, 10, 20, 1)
  expect_rows({
    { "xy(IV(FV(-1.5, 2.5)))", "-1,2" }, { "xy(IV(2.9, -2.9))", "2,-2" }, { "xy(FV(IV(3, 4)))", "3,4" },
    { "(iv - fv).Y", 5 }, { "xy(iv + fv)", "5,4" }, { "xy(iv - fv)", "5,5" }, { "xy(iv * 2.7)", "10,10" },
    { "xy(iv / 2)", "2,2" }, { "xy(-iv)", "-5,-5" }, { "xy(fv * 2)", "1,-1" }, { "xy(fv * true)", "0.5,-0.5" },
    { "xy(fv / 2)", "0.25,-0.25" }, { "xy(fv + iv)", "5.5,4.5" }, { "xy(fv - iv)", "-4.5,-5.5" },
    { "xy(FV(1, 2) * m)", "11,22" }, { "xy(IV(1, 2) * m)", "11,22" }, { "xy(IV(3, 0) * m2)", "14,20" },
    { "FV(1, 2) == FV(1, 2)", true }, { "FV(1, 2) == IV(1, 2)", false }, { "IV(1, 2) == IV(1, 3)", false },
    { "getmetatable(FV(1, 2)).__eq(FV(1, 2), IV(1, 2))", true },
    { "IV(3, 4).ModSqr()", 25 }, { "FV(1, 2).Dot(IV(3, 4))", 11 }, { "IV(1, 2).Dot(FV(0.5, 0.75))", 2 },
    { "2 * fv", error = "Can't match method to call 'kx.misc.FloatVector.__mul'" },
    { "fv + 1", error = "Can't match method to call 'kx.misc.FloatVector.__add'" },
    { "iv / 0", error = "IntVector: division by zero" },
    { "IV(-2147483648, 0) / -1 == IV(-2147483648, 0)", true },
    { "IV(2147483647, 0) + IV(1, 0) == IV(-2147483648, 0)", true },
    { "IV(FV(0 / 0, 1e20)) == IV(-2147483648, -2147483648)", true },
    { "kx.misc.FloatMatrix(1, 2, 3, 4, 5, 6, 7, 8)", error = "Can't match constructor to create kx.misc.FloatMatrix" },
  })
  expect_report("Can't match constructor to create kx.misc.FloatVector, candidates are:\n" ..
    "FloatVector(float, float)\nFloatVector(const kx.misc.FloatVector&)\nFloatVector(const kx.misc.IntVector&)\n" ..
    "Parameters are:\nNone\nCaused by: no one can be used.", function() return FV() end)
end)

test("rectangles: edges, intersection, union and the 16-bit variant", function()
  r = IR(0, 0, 10, 10)
  expect_rows({
    { "r.IsContains(10, 5)", false }, { "r.IsContains(0, 0)", true }, { "r.IsContains(9.9, 9.9)", true },
    { "r.IsContains(r)", true }, { "r.IsContains(IR(5, 5, 6, 1))", false },
    { "r.IsIntersects(IR(10, 0, 5, 5))", false }, { "r.IsIntersects(IR(9, 9, 5, 5))", true },
    { "fields(r.GetIntersection(IR(10, 0, 5, 5)))", "10,0,0,5" }, { "fields(r.GetIntersection(IR(20, 20, 5, 5)))", "0,0,0,0" },
    { "fields(IR(0, 0, 0, 0).GetUnion(IR(10, 10, 5, 5)))", "0,0,15,15" },
    { "fields(FR(FV(5, 1), FV(2, 4)))", "2,1,3,3" }, { "fields(IR(IV(0, 9), IV(4, 3)))", "0,3,4,6" },
    { "fields(IR(FR(1.9, -1.9, 3.5, 0.5)))", "1,-1,3,0" }, { "fields(FR(IR(1, 2, 3, 4)))", "1,2,3,4" },
    { "FR(0.5, 0.5, 1, 1).IsContains(1.4, 0.5)", true }, { "FR(0.5, 0.5, 1, 1).IsContains(1.5, 0.5)", false },
    { "SR(40000, 0, 1, 1).X", -25536 }, { "SR(IR(70000, 0, 0, 0)).X", 4464 }, { "SR(FR(-1.9, 0, 0, 0)).X", -1 },
    { "fields(SR(32767, 0, 10, 1).GetUnion(SR(0, 0, 1, 1)))", "0,0,1,1" },
    { "SR(32760, 0, 10, 1).IsContains(32765, 0)", true },
    { "SR(SR(1, 1, 1, 1))", error = "Can't match constructor to create kx.misc.ShortRect" },
    { "r.IsContains(FR(1.5, 1.5, 2, 2))", true }, { "SR(0, 0, 10, 10).IsIntersects(IR(5, 5, 1, 1))", true },
    { "r.IsContains(SR(1, 1, 1, 1))", error = "Can't match method to call 'kx.misc.IntRect.IsContains'" },
    { "r.IsContains(FV(1, 1))", error = "Can't match method to call 'kx.misc.IntRect.IsContains'" },
    { "IR(1, 2, 3, 4) == IR(1, 2, 3, 4)", true }, { "IR(1, 2, 3, 4) == FR(1, 2, 3, 4)", false },
    { "__const(IR(1, 2, 3, 4)) == IR(1, 2, 3, 4)", error = "Can't match method to call 'kx.misc.IntRect.__eq const'" },
  })
  local nan = FR(0 / 0, 0, 1, 1)
  expect_false(nan == FR(0 / 0, 0, 1, 1), "NaN is never equal")
  expect_true(nan == nan, "the same object is")
end)

test("fields convert what they are given and refuse the rest", function()
  local r, p, v = IR(0, 0, 0, 0), kx.misc.BoolFloatPair(), FV(1, 2)
  expect_eq(p.first, false)
  expect_eq(p.second, 0)
  r.Width = 2.9
  p.first = 0.5
  local half = p.first
  p.first = 1
  v.X = true
  local s = SR(0, 0, 0, 0)
  s.Height = 70000
  expect_rows({
    { function() return r.Width end, 2 }, { function() return half end, false }, { function() return p.first end, true },
    { function() return v.X end, 1 }, { function() return s.Height end, 4464 },
    { function() v.X = "3" end, error = "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n" },
    { function() return v.X end, 1 },
    { function() __const(FV(1, 1)).X = 2 end,
      error = "MetaOperatorNewIndex: can't assign a value to a member 'X' of a const object.\n" },
    { function() return v.Z end, error = "MetaOperatorIndex: error - unknown symbol Z.\n" },
  })
end)
