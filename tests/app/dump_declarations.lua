-- Run by kxtest for the game's random caller (kxgame_random_calls_test.sh): writes the binding's declarations of every
-- published class and function, as __kxtest_signatures gives them, into a Lua file ($KX_DECLARATIONS_OUT) that returns
-- them by full name. The game has no such query; the test hands it this file among its scripts.

local tag = "__KXBIND_LUANAMESPACEDESCRIPTIONTAG"
local libraries = { string = 1, table = 1, math = 1, io = 1, os = 1, debug = 1, coroutine = 1, package = 1,
                    lfs = 1, _G = 1, probe = 1, lifetimes = 1 }

local function texts(list)
  local out = {}
  for i, text in ipairs(list or {}) do out[i] = string.format("%q", text) end
  return "{" .. table.concat(out, ",") .. "}"
end

test("the declarations are written for the game", function()
  local path = os.getenv("KX_DECLARATIONS_OUT")
  expect_true(path ~= nil, "KX_DECLARATIONS_OUT")
  local entries, seen = {}, {}
  local function add(name)
    if seen[name] then return end
    seen[name] = true
    local d = __kxtest_signatures(name)
    if not d then return end
    local parts = {}
    if d.functions then parts[#parts + 1] = "functions=" .. texts(d.functions) end
    if d.methods then
      local methods, names = {}, {}
      for method in pairs(d.methods) do names[#names + 1] = method end
      table.sort(names)
      for _, method in ipairs(names) do methods[#methods + 1] = string.format("[%q]=%s", method, texts(d.methods[method])) end
      parts[#parts + 1] = "methods={" .. table.concat(methods, ",") .. "}"
      parts[#parts + 1] = "constructors=" .. texts(d.constructors)
      parts[#parts + 1] = "bases=" .. texts(d.bases)
    end
    entries[#entries + 1] = string.format("[%q]={%s}", name, table.concat(parts, ","))
  end
  local visited = {}
  local function walk(t, prefix)
    if visited[t] then return end
    visited[t] = true
    for k, v in pairs(t) do
      if type(k) == "string" and k ~= tag then
        local path = prefix .. "." .. k
        if type(v) == "table" then
          if type(rawget(v, tag)) == "string" then add(rawget(v, tag)) end
          walk(v, path)
        elseif type(v) == "function" then
          add(path)
        end
      end
    end
  end
  for k, v in pairs(_G) do
    if type(k) == "string" and type(v) == "table" and not libraries[k] and not k:find("^__") then walk(v, k) end
  end
  table.sort(entries)
  local f = assert(io.open(path, "w"))
  f:write("return {\n", table.concat(entries, ",\n"), "\n}\n")
  f:close()
  expect_true(#entries > 100, #entries .. " declarations")
end)
