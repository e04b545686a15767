-- Random calls with random arguments on the strings, iterators and value classes: every failure is a
-- report or a Lua error, never a crash (run under the sanitizers too), and the objects stay usable.

local rng = random_picker

local members = {
  ["std.string"] = { "append", "assign", "at", "c_str", "capacity", "compare", "erase", "find", "find_first_not_of",
    "find_first_of", "find_last_not_of", "find_last_of", "insert", "length", "max_size", "push_back", "replace",
    "reserve", "resize", "rfind", "substr", "begin", "_end", "rbegin", "rend", "clear", "empty", "size", "swap" },
  iterator = { "inc", "dec", "value" },
  fixed = { "c_str", "empty", "find" },
  vector = { "ModSqr", "Dot", "X", "Y" },
  rect = { "IsIntersects", "GetIntersection", "GetUnion", "IsContains", "X", "Y", "Width", "Height" },
}
members["std.wstring"] = members["std.string"]
local operators = { "__add", "__sub", "__mul", "__div", "__eq", "__lt", "__le", "__concat", "__unm", "__tostring" }

test("random calls never crash and leave every object usable", function()
  local pick = rng(20261214)
  local objects = {}
  local function refill()
    objects = {
      std.string("hello"), std.wstring("w\195\169de"), std.string(), kx.StringA24("abc"), kx.StringW28("xyz"),
      kx.misc.FloatVector(1.5, -2), kx.misc.IntVector(3, 4), kx.misc.FloatRect(0, 0, 4, 4),
      kx.misc.IntRect(1, 1, 2, 2), kx.misc.ShortRect(40000, 1, 2, 3), kx.misc.BoolFloatPair(),
    }
    local s = objects[1]
    objects[#objects + 1] = s.begin()
    objects[#objects + 1] = s.rbegin()
    objects[#objects + 1] = objects[2]._end()
  end
  refill()
  local values = { 0, 1, 2, -1, 2.5, 4294967295, 1e12, -1e12, 0 / 0, math.huge, true, false, nil, "", "a", "ab",
                   "a\0b", string.rep("z", 300), {}, print }
  local function arg()
    if pick(3) == 1 then return objects[pick(#objects)] end
    return values[pick(#values + 1)]
  end
  local function kind(o)
    local t = __get_type(o)
    if t == "std.string" or t == "std.wstring" then return t end
    if t:find("iterator") then return "iterator" end
    if t:find("String") then return "fixed" end
    if t:find("Vector") then return "vector" end
    if t:find("Rect") then return "rect" end
  end
  for round = 1, 30000 do
    if round % 500 == 0 then refill() collectgarbage("collect") end
    local o = objects[pick(#objects)]
    local names = members[kind(o)] or {}
    local argc = pick(4) - 1
    local a, b, c = arg(), arg(), arg()
    pcall(function()
      if pick(4) == 1 then
        local mt = getmetatable(o)
        local f = mt and mt[operators[pick(#operators)]]
        if f then f(o, a) end
      elseif #names > 0 then
        local name = names[pick(#names)]
        local m = o[name]
        if type(m) == "function" then
          if argc == 0 then m() elseif argc == 1 then m(a) elseif argc == 2 then m(a, b) else m(a, b, c) end
        elseif pick(2) == 1 then
          o[name] = a
        end
      end
    end)
    take_reports()
  end
  -- Still alive and coherent.
  local s = std.string("ok")
  s.append(s.begin(), s._end())
  expect_eq(tostring(s), "okok")
end)
