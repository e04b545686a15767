-- The std table: the C library functions, std.string and std.wstring, and their iterator classes.
-- Cases are tables of { expression, expected } or { expression, error = "prefix" }.

S, W = std.string, std.wstring
-- Runs fn on a new std.string holding text and gives the string's text afterwards.
function after(text, fn)
  local s = S(text)
  fn(s)
  return tostring(s)
end

test("std functions follow the C library, with the MSVC generator and atof", function()
  std.srand(1)
  expect_rows({
    { "std.rand()", 41 }, { "std.rand()", 18467 }, { "std.rand()", 6334 },
    { "std.abs(-2.5)", 2.5 }, { "std.abs(true)", 1 },
    { "std.atan2(1, 0)", math.pi / 2 }, { "std.floor(-0.5)", -1 }, { "std.ceil(0.2)", 1 },
    { "std.pow(2, 10)", 1024 }, { "std.sqrt(2.25)", 1.5 }, { "std.log10(1000)", 3 },
    { "std.atof('3.5abc')", 3.5 }, { "std.atof('abc')", 0 }, { "std.atof('1.5d2')", 150 },
    { "std.atof('0x10')", 0 }, { "std.atof(' \\t-2E-1 ')", -0.2 }, { "std.atof('1e')", 1 },
    { "std.atof('.5')", 0.5 }, { "std.atof('inf')", 0 }, { "std.atof(nil)", 0 },
    { "std.atof(5)", error = "Can't match function to call std.atof, candidates are:\nstd.atof(const char*)\n" },
    { "std.sqrt()", error = "Can't match function to call std.sqrt" },
    { "rawget(kx, 'std')", nil },
  })
  std.srand(2.9) -- seeds with 2
  expect_eq(std.rand(), 45)
  expect_report("Can't match function to call std.sqrt, candidates are:\nstd.sqrt(double)\n" ..
    "Parameters are:\n* number\n* number\nCaused by: no one can be used.\n", function() return std.sqrt(1, 2) end)
end)

test("members of std.string", function()
  hello = S("hello")
  expect_rows({
    { "S.npos", 4294967295 }, { "W.npos", 4294967295 }, { "hello.npos", 4294967295 },
    { "hello.find('l', 0)", 2 }, { "hello.find('zz', 0)", 4294967295 },
    { "hello.find('lo', 0, 1)", 2 }, { "hello.find(S('lo'), 0)", 3 },
    { "hello.find_last_of('l', S.npos)", 3 }, { "hello.find_first_not_of('he', 0)", 2 },
    { "hello.rfind('ll', 5)", 2 }, { "W('abc').rfind('a', 5)", 0 },
    { "tostring(hello.substr(1, 3))", "ell" }, { "tostring(hello.substr(2, -1))", "llo" },
    { "tostring(hello.substr(5, 1))", "" }, { "hello.substr(6, 1)", error = "invalid string position" },
    { "hello.at(0)", "h" }, { "hello.at(5)", error = "invalid string position" },
    { "hello.at(-1)", error = "invalid string position" },
    { "hello.length()", 5 }, { "hello.size()", 5 }, { "hello.max_size()", 4294967294 },
    { "hello.capacity() >= 5", true }, { "hello.empty()", false }, { "S().empty()", true },
    { "hello.compare('hellp') < 0", true }, { "hello.compare(1, 2, 'el')", 0 },
    { "hello.compare(S('hello'))", 0 }, { "hello == 'hello'", false },
    { "hello.find('x')", error = "Can't match method to call 'std.string.find'" },
    { "hello:find('x', 0)", error = "Can't match method to call 'std.string.find'" },
    { "hello.rfind('a', 5)", error = "Can't match method to call 'std.string.rfind'" },
    { "#hello", error = "" },
    { "tostring(S('a\\0b'))", "a\0b" }, { "S(nil).length()", 0 },
  })
  expect_report("Can't match method to call 'std.string.rfind', candidates are:\n" ..
    "rfind(char, unsigned) const\nrfind(const char*, unsigned) const\n" ..
    "Parameters are:\n* string\n* number\nCaused by: ambiguity.\n", function() return hello.rfind("a", 5) end)
end)

test("changing members of std.string, and their refusals", function()
  expect_rows({
    { function() return after("ab", function(s) s.append("x") end) end, "abx" },
    { function() return after("ab", function(s) s.append("xyz", 2) end) end, "abxy" },
    { function() return after("ab", function(s) s.append(3, "x") end) end, "abxxx" },
    { function() return after("hello", function(s) s:append(0, 2) end) end, "hellohe" },
    { function() return after("ab", function(s) s.assign(S("xyz"), 1, 1) end) end, "y" },
    { function() return after("hello", function(s) s.erase(0, -1) end) end, "" },
    { function() return after("hello", function(s) s.insert(true, "X") end) end, "hXello" },
    { function() return after("hello", function(s) s.replace(1, 3, 2, "z") end) end, "hzzo" },
    { function() return after("ab", function(s) s.resize(4, "x") end) end, "abxx" },
    { function() return after("ab", function(s) s.push_back("c") end) end, "abc" },
    { function() return after("ab", function(s) s.swap("xyz") end) end, "xyz" },
    { "S('ab').append(3, 'xy')", error = "Can't match method to call 'std.string.append'" },
    { "S('ab').resize(5)", error = "Can't match method to call 'std.string.resize'" },
    { "S('ab').append('xy', 5)", error = "string: the count runs past the end of the text" },
    { "S('ab').insert(3, 'x')", error = "invalid string position" },
    { "S('ab').append(-2, 'x')", error = "string too long" },
    { "S('ab').reserve(4000000000)", error = "string too long" },
    { "__const(S('ab')).append('x')", error = "Can't match method to call 'std.string.append const'" },
    { "__const(S('ab')).at(1)", "b" },
  })
  -- The reference a changing member returns is the receiver itself under another handle.
  local s = S("a")
  local r = s.append("b")
  expect_false(rawequal(r, s))
  expect_true(r == s)
  r.append("c")
  expect_eq(tostring(s), "abc")
end)

test("constructors and operators of std.string", function()
  expect_rows({
    { "S('abc', 2) == S('ab')", true }, { "S(S('abc'), 1) == S('bc')", true },
    { "tostring(S(S('hello'), 1, 2))", "el" }, { "S(3, 'x').length()", 3 },
    { "S(3, 'xy')", error = "Can't match constructor to create std.string" },
    { "S(S('ab'), 3)", error = "invalid string position" },
    { "S(4000000000, 'x')", error = "string too long" },
    { "tostring(S('ab') .. 'x')", "abx" }, { "tostring('x' .. S('ab'))", "xab" },
    { "tostring(S('ab') .. S('cd'))", "abcd" }, { "tostring(S('a') + 'b')", "ab" },
    { "tostring('b' + S('a'))", "ba" }, { "__get_type(S('a') + 'b')", "std.string" },
    { "S('ab') + 1", error = "Can't match method to call 'std.string.__add'" },
    { "S('ab') .. 1", error = "Can't match method to call 'std.string.__concat'" },
    { "S('ab') == S('ab')", true }, { "S('ab') == W('ab')", false },
    { "getmetatable(S('ab')).__eq(S('ab'), 'ab')", true },
    { "getmetatable(S('ab')).__eq('ab', S('ab'))", true },
    { "S('a') < S('b')", error = "" },
  })
  local a = S("ab")
  local b = S(a)
  b.append("c")
  expect_eq(tostring(a), "ab", "a copy is independent")
end)

test("std.wstring holds UTF-16 and converts at the edges", function()
  local w = W("h\195\169llo")
  expect_rows({
    { function() return w.length() end, 5 }, { function() return w.at(1) end, "\195\169" },
    { function() return tostring(w) end, "h\195\169llo" }, { function() return w.c_str() end, "h\195\169llo" },
    { function() return w.find("llo", 0) end, 2 }, { function() return W("\195\169").compare("\195\169") end, 0 },
    { function() return after("x", function(s) end) end, "x" },
    { "W('ab').append('xyz', 4)", error = "string: the count runs past the end of the text" },
    { "tostring(W('a') .. 'b')", "ab" }, { "W('a').begin().value", "a" },
  })
end)

test("a text a conversion cuts or empties on its way between script and engine is said once for its line", function()
  local function log() kx.diag.LogA("test", kx.diag.LogError, "mark") return read_file(__kxtest_log) or "" end
  local function said(text, line)
    local _, n = log():gsub(text:gsub("[%(%)%.%*%-]", "%%%0") .. " at [^\n]*std_strings%.lua:" .. line .. "\n", "")
    return n
  end
  local first = debug.getinfo(1, "l").currentline + 1
  for _ = 1, 3 do expect_eq(W(string.rep("a", 70000)).length(), 0) end
  local long = W(70000, "b")
  expect_eq(tostring(long), "")
  kx.misc.CXmlWriter().Write(string.rep("\195\169", 600))
  expect_eq(#tostring(W(65534, "c")), 65534)
  local empty = "passed between the script and the engine was given as empty, as a text over 65534 UTF-16 units is"
  expect_eq(said("a text of 70000 characters " .. empty, first), 1)
  expect_eq(said("a text of 70000 characters " .. empty, first + 2), 1)
  expect_eq(said("a text of 600 characters given to the engine was cut to its first 511 UTF-16 units (the most a "
    .. "const wchar_t* parameter holds)", first + 3), 1)
  expect_eq(said("a text of %d+ characters", first + 4), 0)
end)

test("iterators walk, read and write their string", function()
  abc = S("abc")
  expect_rows({
    { "S().begin() == S()._end()", false }, -- two different empty strings
    { function() local e = S() return e.begin() == e._end() and e.rbegin() == e.rend() end, true },
    { "abc.begin().value", "a" }, { "(abc.begin() + 2).value", "c" }, { "abc.begin() + 3 == abc._end()", true },
    { "abc.rbegin().value", "c" }, { "(abc.rend() - 1).value", "a" }, { "(abc._end() - 1).value", "c" },
    { "(abc.begin() + 1.9).value", "b" }, { "(abc.begin() + true).value", "b" },
    { "abc.begin() < abc._end()", true }, { "abc.rbegin() < abc.rend()", true }, { "abc._end() <= abc._end()", true },
    { "__get_type(abc.begin())", "std.string.iterator" },
    { "__get_type(__const(S('abc')).begin())", "std.string.const_iterator" },
    { "__get_type(W('a').rbegin())", "std.wstring.reverse_iterator" },
    { "abc:begin()", error = "Can't match method to call 'std.string.begin'" },
    { "1 + abc.begin()", error = "Can't match method to call 'std.string.iterator.__add'" },
    { "abc._end() - abc.begin()", error = "Can't match method to call 'std.string.iterator.__sub'" },
    { "abc.begin() == W('abc').begin()", false },
  })
  local it = abc.begin()
  it.inc()
  it.value = "X"
  local ahead = it + 1
  expect_eq(tostring(abc), "aXc")
  expect_eq(it.value, "X", "it + 1 leaves it where it was")
  expect_eq(ahead.value, "c")
  local z = S("a\0b", 3)
  expect_eq((z.begin() + 1).value, "", "the NUL character reads as the empty string")
  expect_rows({
    { function() local s = S("a") s.begin().value = "xy" end,
      error = "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters are:\n* string\n" },
    { function() local s = S("a") s.begin().value = 5 end, error = "FreePropertyClass::PerformNewIndexOperator: can't" },
    { function() local s = S("a") __const(s).begin().value = "x" end,
      error = "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n" },
  })
end)

test("iterator forms of erase, insert, append and assign", function()
  expect_rows({
    { function() local s = S("abc") local r = s.erase(s.begin()) return tostring(s) .. r.value end, "bcb" },
    { function() local s = S("abc") return s.erase(s.begin(), s._end()) == s._end() and tostring(s) end, "" },
    { function() return after("abcd", function(s) s.erase(s.begin() + 2, s.begin()) end) end, "ab" },
    { function() return after("abc", function(s) s.erase(s._end()) end) end, "abc" },
    { function() return after("abc", function(s) s.insert(s._end(), s.rbegin(), s.rend()) end) end, "abccba" },
    { function() return after("abc", function(s) s.insert(s.begin(), s.begin(), s._end()) end) end, "abcabc" },
    { function() return after("abc", function(s) s.insert(s.begin(), s.begin(), s.begin()) end) end, "abc" },
    { function() return after("hello", function(s) s.append(s.begin(), s._end()) end) end, "hellohello" },
    { function() return after("ab", function(s) local t = S("xyz") s.append(t.rbegin(), t.rend()) end) end, "abzyx" },
    { function() return after("ab", function(s) local t = S("xyz") s.assign(t.begin(), t._end()) end) end, "xyz" },
    { function() local s = S("bc") return s.insert(s.begin(), "a").value .. tostring(s) end, "aabc" },
    { function() return after("bc", function(s) s.insert(s.begin(), 2, "a") end) end, "aabc" },
  })
end)

test("iterators refuse stale, foreign and out-of-range uses", function()
  local s = S("hello")
  local it = s.begin()
  s.clear()
  expect_rows({ { function() return it.value end, error = "iterator: its string has changed since the iterator was taken" } })
  local t = S("ab")
  local before = t.begin()
  t.append("c")
  local other = S("xy")
  expect_rows({
    { function() before.inc() end, error = "iterator: its string has changed since the iterator was taken" },
    { function() return t._end().value end, error = "iterator: no character at this position" },
    { function() return t.rend().value end, error = "iterator: no character at this position" },
    { function() t._end().inc() end, error = "iterator: the position lies outside its string" },
    { function() return t.begin() - 1 end, error = "iterator: the position lies outside its string" },
    { function() return t.begin() + 4 end, error = "iterator: the position lies outside its string" },
    { function() return t.begin() < other.begin() end, error = "iterator: the iterators belong to different strings" },
    { function() return t.begin() == other.begin() end, false },
    { function() t.erase(other.begin()) end, error = "iterator: the iterator does not belong to this string" },
    { function() t.append(t._end(), t.begin()) end, error = "iterator: the first iterator of the range lies after" },
    { function() t.append(t.begin(), other._end()) end, error = "iterator: the iterators belong to different strings" },
  })
  expect_eq(tostring(t), "abc", "refused calls change nothing")
end)

test("an iterator keeps its string alive", function()
  local it = S("abc").begin()
  local later = it + 2
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(it.value, "a")
  it = nil
  collectgarbage("collect")
  expect_eq(later.value, "c")
  for _ = 1, 2 do later = later - 1 end
  collectgarbage("collect")
  expect_eq(later.value, "a")
end)
