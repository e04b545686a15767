-- Every bound setter of a text with a getter beside it (SetX and GetX, gathered from the binding's declarations), on
-- an object of each class that a script can make without arguments, given texts that differ only after a zero byte:
-- each reads back what it was given, byte for byte, or the call is refused with a report; never is one text taken
-- for another.

local here = debug.getinfo(1, "S").source:gsub("^@", ""):gsub("[^/]*$", "")
local caller = dofile(here .. "../random_caller.lua").new({ signatures = __kxtest_signatures })

-- The parameter kinds that carry a text.
local function isText(parameter)
  return parameter == "const char*" or parameter == "const wchar_t*" or parameter:find("string") ~= nil or
    parameter:find("String<", 1, true) ~= nil
end

-- The lone parameter of a one-parameter signature text, or nil.
local function loneParameter(text)
  local inside = text:match("%((.*)%)")
  if not inside or inside == "" or inside:find(",", 1, true) then return nil end
  return inside
end

-- { class, setter, getter } for each pair whose setter takes a text in one of its forms and whose getter takes
-- nothing.
local function gatherPairs()
  local pairsFound = {}
  for _, name in ipairs(caller.classNames) do
    local class = caller.classes[name]
    local makeable = false
    for _, text in ipairs(class.constructors) do makeable = makeable or text:find("%(%)") ~= nil end
    for method, texts in pairs(class.methods) do
      local field = method:match("^Set(.+)$")
      local getter = field and class.methods["Get" .. field]
      local takesText = false
      for _, text in ipairs(texts) do
        local parameter = loneParameter(text)
        takesText = takesText or (parameter ~= nil and isText(parameter))
      end
      if makeable and getter and takesText then
        pairsFound[#pairsFound + 1] = { class = name, set = method, get = "Get" .. field }
      end
    end
  end
  table.sort(pairsFound, function(a, b) return a.class .. a.set < b.class .. b.set end)
  return pairsFound
end

-- What a getter gave, as the bytes of a Lua string (a bound string object by its tostring).
local function bytesOf(value)
  if type(value) == "string" then return value end
  if type(value) == "userdata" then return tostring(value) end
  return nil
end

test("the gathering finds the profile's texts", function()
  local found = {}
  for _, p in ipairs(gatherPairs()) do found[p.class .. "." .. p.set] = true end
  for _, name in ipairs({ "game.CProfile.SetName", "game.CProfile.SetStep", "game.CProfile.SetGameGUID" }) do
    expect_true(found[name], name .. " among the setters found")
  end
end)

test("each text setter keeps every byte of what it is given, or refuses it with a report", function()
  local wrong = {}
  local checked = 0
  for _, p in ipairs(gatherPairs()) do
    local object = caller.classes[p.class].table()
    take_reports()
    for _, given in ipairs({ "n\0a", "n\0b", "\0" }) do
      local ok = pcall(object[p.set], given)
      local refused = #take_reports() > 0 or not ok
      if not refused then
        local got = bytesOf(object[p.get]())
        take_reports()
        -- A getter that gives no text (a number, an object) is not a text's getter.
        if got ~= nil then
          checked = checked + 1
          if got ~= given then
            wrong[#wrong + 1] = ("%s.%s(%q) read back %q"):format(p.class, p.set, given, got)
          end
        end
      end
    end
  end
  expect_true(checked > 0, "no setter was checked")
  expect_eq(table.concat(wrong, "\n"), "")
end)
