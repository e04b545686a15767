-- Numbers given for integer parameters (counts, indexes, sizes, offsets, positions). NaN, the infinities and numbers
-- that no 32-bit integer holds (64-bit for the long types) are refused with a report naming the call, the argument,
-- its type, the number and the script line, and the call changes nothing; they never keep their low bits or become
-- 0. Fractions truncate toward zero, and both ways scripts write a 32-bit value (-1, 4294967295) still reach the
-- parameter. Calling a class without constructors raises, and a pcall gets the text.

local G = kx.gui
local app = kx.core.g_Application
local d = probe.Derived()
local hostile = {
  { 0 / 0, "nan" }, { math.huge, "inf" }, { -math.huge, "-inf" }, { 2 ^ 32, "4294967296" },
  { 2 ^ 32 + 1, "4294967297" }, { -1e300, "-1e+300" },
}

local function refusal(call, argument, type, number)
  return (call and (call .. ": ") or "") .. "argument " .. argument .. " (" .. type .. ") cannot take the number " ..
    number .. ".\n"
end

-- Every hostile number (or each of numbers) through each row { label, function of the number, the refused call,
-- argument, type }; after each, state() must read as it did before.
local function refuse_all(rows, state, numbers)
  local before = state()
  for _, row in ipairs(rows) do
    for _, h in ipairs(numbers or hostile) do
      local label = row[1] .. "(" .. h[2] .. ")"
      take_reports()
      local ok, problem = pcall(row[2], h[1])
      local got = take_reports()
      if not ok then error(label .. " raised " .. tostring(problem), 2) end
      local want = refusal(row[3], row[4], row[5], h[2])
      if #got ~= 1 or report_core(got[1]) ~= want then
        error(label .. ": expected the report " .. string.format("%q", want) .. ", got " .. #got .. ": " ..
          string.format("%q", tostring(got[1])), 2)
      end
      expect_true(got[1]:find("\nCalled from [^\n]*numbers.lua:%d+%.\n$") ~= nil, label .. " names the script line")
      expect_eq(state(), before, label .. " changed nothing")
    end
  end
end

test("the checked vector refuses hostile counts, indexes and offsets", function()
  local tree = G.CTreeWidget()
  local img = kx.graphics.CImage("")
  local a, b = tree.AddNode(img, "a", 0, 1), tree.AddNode(img, "b", 0, 2)
  local v = G.CTreeWidget.SelectedNodesT()
  v.push_back(a)
  v.push_back(b)
  local first = v.begin()
  local function state()
    local ids = {}
    for i = 0, v.size() - 1 do ids[#ids + 1] = v.at(i).GetUserData() end
    return table.concat(ids, ",") .. " capacity " .. v.capacity() .. (first.value == a and " first on a" or "")
  end
  refuse_all({
    { "at", function(n) return v.at(n) end, "at", 1, "unsigned" },
    { "resize", function(n) v.resize(n, nil) end, "resize", 1, "unsigned" },
    { "reserve", function(n) v.reserve(n) end, "reserve", 1, "unsigned" },
    { "assign", function(n) v.assign(n, a) end, "assign", 1, "unsigned" },
    { "insert", function(n) v.insert(v.begin(), n, a) end, "insert", 2, "unsigned" },
    { "count constructor", function(n) return G.CTreeWidget.SelectedNodesT(n) end, "SelectedNodesT", 1, "unsigned" },
    { "begin +", function(n) return v.begin() + n end, nil, 2, "int" },
    { "begin -", function(n) return v._end() - n end, nil, 2, "int" },
  }, state)
  -- Fractions truncate toward zero; a whole number in range is taken as it is.
  expect_eq(v.at(1.9).GetUserData(), 2)
  expect_eq(v.at(-0.5).GetUserData(), 1)
  expect_eq((v.begin() + 1.7).value.GetUserData(), 2)
  expect_eq((v._end() - 2.5).value.GetUserData(), 1)
end)

test("the checked list refuses hostile counts", function()
  local R = kx.graphics.CRenderer.ResolutionsT
  local list = R(2)
  refuse_all({
    { "resize", function(n) list.resize(n) end, "resize", 1, "unsigned" },
    { "count constructor", function(n) return R(n) end, "R", 1, "unsigned" },
    { "assign", function(n) list.assign(n, list.front()) end, "assign", 1, "unsigned" },
  }, function() return list.size() end)
  list.resize(3.99)
  expect_eq(list.size(), 3)
end)

test("bound methods, functions, positions and fields refuse hostile numbers", function()
  local lines = G.CListWidget()
  lines.AddLine("a")
  lines.AddLine("b")
  lines.SelectLine(1, false)
  local text = std.string("abcabc")
  local c = kx.graphics.Color(1, 2, 3)
  local function state()
    return table.concat({ lines.FindLine("a"), lines.FindLine("b"), lines.GetSelectedLine(), text.c_str(), c.Red }, ",")
  end
  refuse_all({
    -- Methods of numbers only (called in place), and the general path through overload scoring.
    { "EchoInt", function(n) return d.EchoInt(n) end, "EchoInt", 1, "int" },
    { "EchoUnsigned", function(n) return d.EchoUnsigned(n) end, "EchoUnsigned", 1, "unsigned" },
    { "RemoveLine", function(n) lines.RemoveLine(n) end, "RemoveLine", 1, "int" },
    { "SelectLine", function(n) lines.SelectLine(n, true) end, "SelectLine", 1, "int" },
    { "SetLine", function(n) lines.SetLine(n, "z") end, "SetLine", 1, "unsigned" },
    { "Twice", function(n) return probe.Twice(n) end, "Twice", 1, "int" },
    -- A string position, and a 16-bit field, which is read as a 32-bit integer.
    { "find", function(n) return text.find("c", n) end, "find", 2, "unsigned" },
    { "erase", function(n) text.erase(0, n) end, "erase", 2, "unsigned" },
    { "Red =", function(n) c.Red = n end, nil, 3, "short" },
  }, state)
end)

test("fractions truncate and both spellings of a 32-bit value reach the parameter", function()
  expect_rows({
    { function() return d.EchoInt(-3.9) end, -3 },
    { function() return d.EchoInt(-2 ^ 31 - 0.5) end, -2147483648 },
    { function() return d.EchoInt(4294967295) end, -1 },
    { function() return d.EchoUnsigned(-1) end, 4294967295 },
    { function() return d.EchoUnsigned(2 ^ 32 - 0.5) end, 4294967295 },
    { function() return std.string("abc").find("a", -1) end, 4294967295 },
    { function() return probe.Twice(true) end, 2 },
    { function() return d.EchoInt(-2 ^ 31 - 1) end, error = refusal("EchoInt", 1, "int", "-2147483649") },
    -- The 16-bit channels keep the low 16 bits of the integer, as the colour declares.
    { function() local c = kx.graphics.Color(0, 0, 0) c.Red = 70000 return c.Red end, 4464 },
  })
end)

test("the packed colour is a 32-bit word, made directly or converted at a colour parameter", function()
  local image = kx.graphics.CImage("")
  image.SetColor(kx.graphics.Color(1, 2, 3, 4))
  local made
  local function channels(c) return table.concat({ c.Alpha, c.Red, c.Green, c.Blue }, ",") end
  local function state() return channels(image.GetColor()) .. (made and " made" or "") end
  -- Declared unsigned long, 64 bits wide here: past 32 bits its low bits were once taken for a colour.
  refuse_all({
    { "Color", function(n) made = kx.graphics.Color(n) end, "Color", 1, "unsigned long" },
    { "SetColor", function(n) image.SetColor(n) end, "SetColor", 1, "unsigned long" },
  }, state, {
    { 2 ^ 32, "4294967296" }, { 2 ^ 32 + 0xFF00FF00, "8573222656" }, { 2 ^ 53, "9.007199254741e+15" },
    { 2 ^ 64, "1.844674407371e+19" }, { 0 / 0, "nan" }, { -2 ^ 31 - 1, "-2147483649" },
  })
  -- The whole word, and its signed spelling, are taken.
  expect_eq(channels(kx.graphics.Color(4294967295)), "255,255,255,255")
  expect_eq(channels(kx.graphics.Color(0xFF00FF00)), "255,0,255,0")
  expect_eq(channels(kx.graphics.Color(-1)), "255,255,255,255")
  expect_eq(channels(kx.graphics.Color(0)), "0,0,0,0")
  image.SetColor(0xFF0000FF)
  expect_eq(channels(image.GetColor()), "255,0,0,255")
  image.SetColor(4294967295.5)
  expect_eq(channels(image.GetColor()), "255,255,255,255")
end)

-- Floats that become pixel integers (sizes, offsets, insets, rotations, scales, where things are drawn): NaN, the
-- infinities and numbers past the int range are refused like integer arguments, so no conversion to int meets them
-- later, when the pointer moves over the widget or it is drawn.
local pixelHostile = {
  { 0 / 0, "nan" }, { math.huge, "inf" }, { -math.huge, "-inf" }, { 2 ^ 31, "2147483648" },
  { -2 ^ 32, "-4294967296" }, { 2 ^ 40, "1099511627776" },
}

test("sizes, offsets, insets and rotations of widgets and windows refuse floats past the int range", function()
  local M = kx.misc
  local window = G.CWindow()
  window.SetSize(400, 300)
  local widget = G.CWidget("hostile", 0, 0)
  widget.SetOffset(10, 20)
  widget.SetSize(100, 50)
  window.AddWidget(widget)
  local label = G.CLabelWidget()
  window.AddWidget(label)
  local image = kx.graphics.CImage("")
  local clip = M.anim.CClip()
  local particles = kx.graphics.CParticleSystem(nil)
  local function state()
    local o, z, i, r = widget.GetOffset(), widget.GetSize(), widget.GetInsets(), widget.GetRotation()
    local w = window.GetSize()
    return table.concat({ o.X, o.Y, z.X, z.Y, i.Left, i.Right, i.Top, i.Bottom, r.Elem(0, 0), r.Elem(1, 1), r.Elem(2, 0), w.X, w.Y,
      clip.GetPos().X }, ",")
  end
  local function insets(n) return G.FloatInsets(0, n, 0, 0) end
  local function rotation(n) return M.FloatMatrix(1, 0, 0, 0, 1, 0, n, 0, 1) end
  refuse_all({
    { "SetSize", function(n) widget.SetSize(n, 5) end, "SetSize", 1, "float" },
    { "SetSize y", function(n) widget.SetSize(5, n) end, "SetSize", 2, "float" },
    { "SetOffset", function(n) widget.SetOffset(n, 0) end, "SetOffset", 1, "float" },
    { "window SetSize", function(n) window.SetSize(300, n) end, "SetSize", 2, "float" },
    { "window SetOffset", function(n) window.SetOffset(n, 1) end, "SetOffset", 1, "float" },
    { "SetInsets", function(n) widget.SetInsets(insets(n)) end, "SetInsets", 1, "const kx.gui.FloatInsets&" },
    { "SetRotation", function(n) widget.SetRotation(rotation(n)) end, "SetRotation", 1, "const kx.misc.FloatMatrix&" },
    { "SetFontScale", function(n) label.SetFontScale(n) end, "SetFontScale", 1, "float" },
    { "image Draw", function(n) image.Draw(nil, 0, n) end, "Draw", 3, "float" },
    { "image SetScale", function(n) image.SetScale(n) end, "SetScale", 1, "float" },
    { "clip SetPos", function(n) clip.SetPos(M.FloatVector(n, 0)) end, "SetPos", 1, "const kx.misc.FloatVector&" },
    { "particles SetLocation", function(n) particles.SetLocation(n, 0) end, "SetLocation", 1, "float" },
    { "position effect", function(n) G.CPositionChangeEffect(M.FloatVector(0, n), 0, 100, nil) end,
      "CPositionChangeEffect", 1, "const kx.misc.FloatVector&" },
  }, state, pixelHostile)

  -- What the range holds is taken as it is, and the pointer over the window meets only integers in range.
  app.SetMainWindow(window)
  __kxtest_frame()
  widget.SetSize(2 ^ 31 - 128, -2 ^ 31)
  widget.SetOffset(-2 ^ 31, 2 ^ 31 - 128)
  widget.SetInsets(G.FloatInsets(-2 ^ 31, 2 ^ 31 - 128, 0, 0))
  widget.SetRotation(M.FloatMatrix(2 ^ 30, 0, 0, 0, 1 / 2 ^ 30, 0, 0, 0, 1))
  expect_eq(widget.GetSize().X, 2 ^ 31 - 128)
  expect_eq(widget.GetOffset().X, -2 ^ 31)
  take_reports()
  for _, p in ipairs({ { 0, 0 }, { 15, 25 }, { 399, 299 }, { -5, 7 } }) do
    __kxtest_input("move", p[1], p[2], 0)
    __kxtest_input("down", p[1], p[2], G.CBaseWidget.LeftButton, 0)
    __kxtest_input("up", p[1], p[2], G.CBaseWidget.LeftButton, 0)
    __kxtest_input("double", p[1], p[2], 0)
  end
  expect_eq(#take_reports(), 0, "reports from the pointer")
  app.SetMainWindow(nil)
  __kxtest_frame()
end)

test("a class without constructors raises its text, which pcall catches", function()
  for _, name in ipairs({ "qe.CQuest.LevelIteratorT", "kx.gui.CCursor", "kx.core.CTimer" }) do
    local class = loadstring("return " .. name)()
    take_reports()
    local ok, message = pcall(class, 1, "x")
    expect_false(ok, name)
    expect_eq(message, "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for " .. name .. "!\n")
    expect_eq(#take_reports(), 0, name .. ": reports beside the raise")
  end
  -- The raise ends the calling function there.
  local reached = false
  local ok = pcall(function() local _ = kx.gui.CCursor() reached = true end)
  expect_false(ok)
  expect_false(reached, "the script went on after the raise")
end)
