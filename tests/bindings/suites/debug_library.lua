-- The debug library on the engine's values: a script may look at its own code, but what would let it reach the
-- engine's own values (the registry, a C function's upvalues and stack slots, a bound object's environment, an
-- object's metatable on a foreign userdata) is a script error with the script's line; and the bound classes'
-- metamethods called by hand with foreign values report or raise, never reach memory they do not own.

local function line_here() return debug.getinfo(2, "l").currentline end
-- fn raises an error that names the line fn's call is on (after the chunk's name), and holds text.
local function expect_refused(line, text, fn)
  local ok, message = pcall(fn)
  expect_false(ok, "the call was refused")
  message = tostring(message)
  expect_true(message:find(":" .. line .. ": debug.", 1, true) ~= nil, "the script's line in: " .. message)
  expect_true(message:find(text, 1, true) ~= nil, "'" .. text .. "' in: " .. message)
end

test("the registry, a C function's upvalues and environment are refused; its work goes on", function()
  local v = probe.Vec(3, 4)
  local length = v.Length
  local rows = {
    { "debug.getregistry is not available", function() return debug.getregistry() end },
    { "upvalues of a C function cannot be changed", function() return debug.setupvalue(length, 1, "x") end },
    { "upvalues of a C function cannot be changed", function() return debug.setupvalue(length, 2, {}) end },
    { "environment of a C function cannot be changed", function() return debug.setfenv(length, {}) end },
    { "environment of a C function cannot be changed", function() return debug.setfenv(print, {}) end },
  }
  for _, row in ipairs(rows) do
    local fn = row[2]
    expect_refused(debug.getinfo(fn, "S").linedefined, row[1], fn)
  end
  -- A C function shows no upvalues; a Lua function still shows and changes its own.
  expect_eq(select("#", debug.getupvalue(length, 1)), 0)
  local kept = 1
  local function read() return kept end
  expect_eq(debug.getupvalue(read, 1), "kept")
  expect_eq(debug.setupvalue(read, 1, 2), "kept")
  expect_eq(read(), 2)
  expect_eq(length(), 5)
end)

test("a C function's stack slots cannot be changed from a function it calls", function()
  -- table.sort's first slot is the table it indexes raw: a number there was read as a table.
  local t = { 3, 1, 2 }
  local line
  local ok, message = pcall(table.sort, t, function(a, b)
    line = line_here() debug.setlocal(2, 1, 42)
    return a < b
  end)
  expect_false(ok)
  expect_true(tostring(message):find(":" .. line .. ": debug.setlocal: the stack slots of a C " ..
    "function cannot be changed", 1, true) ~= nil, tostring(message))
  -- On another thread too, and a Lua function's own locals still change.
  local co = coroutine.create(function() table.sort({ 2, 1 }, function(a, b) coroutine.yield() return a < b end) end)
  coroutine.resume(co)
  local sortLevel
  for level = 0, 5 do
    local info = debug.getinfo(co, level, "f")
    if info and info.func == table.sort then sortLevel = level end
  end
  expect_true(sortLevel ~= nil, "table.sort on the thread's stack")
  expect_refused(line_here(), "stack slots of a C function", function() debug.setlocal(co, sortLevel, 1, 42) end)
  local function own() local x = 1 expect_eq(debug.setlocal(1, 1, 7), "x") return x end
  expect_eq(own(), 7)
end)

test("a bound object's environment stays its own: what it refers into lives while it does", function()
  local d = probe.Derived()
  local pos = d.pos
  pos.x = 10
  expect_refused(line_here(), "environment of an engine object", function() debug.setfenv(pos, {}) end)
  -- The environment the script gets is not the object's own: emptying it lets go of nothing.
  local env = debug.getfenv(pos)
  for k in pairs(env) do env[k] = nil end
  d = nil
  collectgarbage() collectgarbage()
  expect_eq(pos.x, 10)
  -- A plain object's environment is as Lua gives it.
  expect_eq(type(debug.getfenv(probe.Vec(1, 2))), "table")
end)

test("an object's metatable is not given to a foreign userdata; swapped between objects, the header's class holds", function()
  local meta = getmetatable(probe.Vec(1, 2))
  local proxy = newproxy(true)
  expect_refused(line_here(), "metatable cannot be given to a userdata", function() debug.setmetatable(proxy, meta) end)
  local file = io.stdout
  expect_refused(line_here(), "metatable cannot be given to a userdata", function() debug.setmetatable(file, meta) end)
  expect_eq(io.type(io.stdout), "file")
  -- A table may have it (nothing reads a table as an object), and an object another's, as before.
  local t = {}
  debug.setmetatable(t, meta)
  expect_eq(getmetatable(t), meta)
end)

test("the files' metatable is not given to another userdata, whose bytes a write would take for a stream", function()
  local files = getmetatable(io.stdout)
  local proxy = newproxy(false)
  local refused = "a file's metatable cannot be given to another userdata"
  expect_refused(line_here(), refused, function() debug.setmetatable(proxy, files) end)
  expect_eq(io.type(proxy), nil)
  local object = probe.Vec(1, 2)
  expect_refused(line_here(), refused, function() debug.setmetatable(object, files) end)
  expect_true(math.abs(object.Length() - math.sqrt(5)) < 1e-6, "the object still works")
  -- A file keeps its own, and a table may have it: nothing reads a table's bytes.
  debug.setmetatable(io.stderr, files)
  expect_eq(io.type(io.stderr), "file")
  local t = {}
  debug.setmetatable(t, files)
  expect_eq(getmetatable(t), files)
end)

-- Neither the sites of a class's methods nor what tells engine objects apart is in a class's metatable: a script
-- that copies all it finds there into another class's runs nothing of the first class on the second's values.
test("what a class's metatable holds, copied into another's, runs nothing of one class on another's values", function()
  local ws = std.wstring("ab")
  ws.append(std.wstring("c"))
  expect_eq(ws.c_str(), "abc")
  local from, to = getmetatable(ws), getmetatable(kx.misc.FloatVector(3, 4))
  local saved = {}
  for k, v in pairs(to) do saved[k] = v end
  for k, v in pairs(from) do
    if type(v) == "table" then
      local into = rawget(to, k)
      if type(into) ~= "table" then into = {} rawset(to, k, into) end
      for name, site in pairs(v) do rawset(into, name, site) end
    elseif rawget(to, k) == nil then
      rawset(to, k, v)
    end
  end
  local v = kx.misc.FloatVector(3, 4)
  pcall(function() return v.c_str() end)
  pcall(function() return v.append(std.wstring(string.rep("z", 80))) end)
  take_reports()
  for k in pairs(to) do if saved[k] == nil then rawset(to, k, nil) end end
  for k, value in pairs(saved) do rawset(to, k, value) end
  expect_eq(v.X, 3)
  expect_eq(v.Y, 4)
end)

-- A finaliser called by hand gives the object up at once (the value reports from then on): what a script kept that
-- refers into the object reports too, never reads it.
test("a finaliser called by hand leaves no kept value reading the object it gave up", function()
  local p = game.CProfile()
  local name, alias = p.GetName(), __cast(p, game.CProfile)
  rawget(getmetatable(p), "__gc")(p)
  for _, use in ipairs({ function() return tostring(name) end, function() return name.c_str() end,
                         function() return alias.GetName() end, function() return p.GetName() end }) do
    take_reports()
    pcall(use)
    local reports = take_reports()
    expect_eq(#reports, 1)
    expect_true(reports[1]:find("no longer exists", 1, true) ~= nil, reports[1])
  end
  name, alias, p = nil, nil, nil
  collectgarbage() collectgarbage()
end)

test("a class's metamethods called by hand with foreign values report or raise", function()
  local v = probe.Vec(1, 2)
  local meta = getmetatable(v)
  local foreign = { io.stdout, newproxy(), {}, "text", 5, true, probe.Derived(), print, coroutine.create(function() end) }
  for name, f in pairs(meta) do
    if type(name) == "string" and type(f) == "function" and name ~= "__gc" then
      for _, value in ipairs(foreign) do
        pcall(f, value, "Length")
        pcall(f, value, value)
        pcall(f, v, value)
        take_reports()
      end
    end
  end
  -- The finaliser by hand with a foreign value leaves it alone.
  for _, value in ipairs(foreign) do
    pcall(meta.__gc, value)
    take_reports()
  end
  expect_eq(io.type(io.stdout), "file")
  expect_true(math.abs(v.Length() ^ 2 - 5) < 1e-4, "the value's own method still works")
end)
