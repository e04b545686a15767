-- The debug library on the engine's values: a script may look at its own code, but what would let it reach the
-- engine's own values (the registry, a C function's upvalues, stack slots and environment, a bound object's
-- environment, a metatable its kind may not carry) is a script error with the script's line or a table of the
-- script's own; and the bound classes' metamethods called by hand with foreign values report or raise, never reach
-- memory they do not own.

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

test("a C function's stack slots cannot be changed or read from a function it calls", function()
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
  -- Nor read: a C function shows no slots, a Lua function its own.
  local shown
  table.sort({ 3, 1, 2 }, function(a, b) shown = shown or select("#", debug.getlocal(2, 1)) return a < b end)
  expect_eq(shown, 0)
  expect_eq(select("#", debug.getlocal(co, sortLevel, 1)), 0)
  local function mine() local y = 5 return debug.getlocal(1, 1) end
  local name, value = mine()
  expect_eq(name, "y")
  expect_eq(value, 5)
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

-- The rule of debug.setmetatable on a userdata: C code reads a userdata's bytes by the metatable it finds, so a value
-- carries only what its kind may: an engine object its class's metatable, its own or nil; a userdata of Lua's or a
-- library's (a file, LuaFileSystem's directories and locks) the one it was made with; any other none of those.
test("a userdata takes only a metatable its kind may carry", function()
  local o = qe.CImageObject()
  o.GetId() -- a method read before the swap: the read's memory must not answer for another value
  local imageMeta, vecMeta, files = getmetatable(o), getmetatable(probe.Vec(1, 2)), getmetatable(io.stdout)
  local _, dir = lfs.dir(".")
  local lock = lfs.lock_dir(__kxtest_scratch)
  local dirMeta, lockMeta = getmetatable(dir), getmetatable(lock)
  local copy = {}
  for k, v in pairs(vecMeta) do copy[k] = v end
  local tmp = io.tmpfile()
  local vector = kx.misc.FloatVector(3, 4)
  local engine = "an engine object (kx.misc.FloatVector) takes no metatable but its class's, its own or nil"
  local keeps, given = "keeps its own metatable", "cannot be given to another userdata"
  local rows = {
    { vector, imageMeta, engine }, { vector, lockMeta, engine }, { vector, dirMeta, engine }, { vector, files, engine },
    { vector, copy, engine }, { vector, getmetatable(kx.misc.FloatVector(1, 1)) },
    { newproxy(), vecMeta, "an engine object's metatable cannot be given to a userdata" }, { newproxy(), dirMeta, given },
    { newproxy(), lockMeta, given }, { newproxy(), files, given }, { newproxy(), copy }, { newproxy(true), {} },
    { tmp, dirMeta, keeps }, { tmp, lockMeta, keeps }, { tmp, vecMeta, keeps }, { tmp, nil, keeps }, { tmp, files },
    { dir, lockMeta, keeps }, { dir, files, keeps }, { lock, vecMeta, keeps }, { lock, dirMeta, keeps },
    { {}, vecMeta }, { {}, files }, { {}, dirMeta },
  }
  for i, row in ipairs(rows) do
    local target, meta, refused = row[1], row[2], row[3]
    if refused then
      local before = getmetatable(target)
      expect_refused(line_here(), refused, function() debug.setmetatable(target, meta) end)
      expect_true(rawequal(getmetatable(target), before), "row " .. i .. " keeps its metatable")
    else
      debug.setmetatable(target, meta)
      expect_true(rawequal(getmetatable(target), meta), "row " .. i .. " takes it")
    end
  end
  -- Each goes on as what it is, and the collection finalises each as what it is.
  expect_eq(vector.X, 3)
  o.GetId()
  expect_eq(take_reports()[1], nil)
  expect_eq(io.type(tmp), "file")
  tmp:write("kept")
  tmp:seek("set")
  expect_eq(tmp:read("*a"), "kept")
  expect_true(type(dir:next()) == "string", "the directory is still read")
  lock:free()
  rows, vector, o, dir, lock = nil, nil, nil, nil, nil
  collectgarbage() collectgarbage()
end)

-- A value read often has a metatable of its own (a copy of its class's, whose methods are its own); taken away, the
-- value is no engine object to the engine's calls until one of them comes back, and its object is finalised whether
-- or not one does.
test("an engine object's own metatable comes back to it alone, and its object is finalised either way", function()
  local alive = probe.GadgetsAlive()
  for _, reads in ipairs({ 0, 40 }) do
    for _, back in ipairs({ true, false }) do
      local function run()
        local g, other = probe.Gadget(5), probe.Gadget(6)
        for _ = 1, reads do local _ = g.Id end
        local meta, classMeta = getmetatable(g), getmetatable(other)
        expect_eq(rawequal(meta, classMeta), reads == 0)
        debug.setmetatable(g, nil)
        expect_eq(getmetatable(g), nil)
        debug.setmetatable(g, nil)
        for _, wrong in ipairs({ {}, getmetatable(io.stdout), getmetatable(probe.Vec(1, 2)) }) do
          expect_refused(line_here(), "takes no metatable but its class's", function() debug.setmetatable(g, wrong) end)
        end
        expect_refused(line_here(), "environment of an engine object", function() debug.setfenv(g, {}) end)
        if reads > 0 then
          expect_refused(line_here(), "takes no metatable", function() debug.setmetatable(other, meta) end)
        end
        if back then
          debug.setmetatable(g, meta)
          expect_eq(g.Id(), 5)
        end
        expect_eq(probe.GadgetsAlive(), alive + 2)
      end
      run()
      collectgarbage() collectgarbage() collectgarbage()
      expect_eq(probe.GadgetsAlive(), alive, reads .. " reads, given back: " .. tostring(back))
    end
  end
end)

-- A C function's environment is its library's state or the engine's: io's functions read their default files from
-- theirs.
test("a C function's environment is not handed out: what a script writes there reaches no library", function()
  for _, f in ipairs({ io.write, io.read, io.lines, io.close, print, kx.diag.LogA, probe.Vec(1, 2).Length }) do
    local env = debug.getfenv(f)
    expect_eq(type(env), "table")
    env[1], env[2], env.__close = {}, {}, print
  end
  expect_false(rawequal(debug.getfenv(io.write), debug.getfenv(io.write)), "a table of the script's own each time")
  io.write("")
  expect_eq(io.type(io.output()), "file")
  local f = io.tmpfile()
  f:close()
  expect_eq(io.type(f), "closed file")
  -- A Lua function's is its own, as before.
  local function own() end
  expect_true(rawequal(debug.getfenv(own), getfenv(own)), "a Lua function's environment")
end)

-- A userdata made by C code has the environment of the function that made it: every file of Lua's shares io's, where
-- io.write, io.flush and io.close find the default files. Until a script gives one its own, a userdata's environment
-- is not handed out either. Before, io.flush read the table written there as its file.
test("a userdata's environment is handed out only when the script gave it one", function()
  local _, dir = lfs.dir(".")
  local lock = lfs.lock_dir(__kxtest_scratch)
  local tmp = io.tmpfile()
  for _, u in ipairs({ tmp, io.stdout, io.stdin, dir, lock, newproxy(true) }) do
    local env = debug.getfenv(u)
    expect_eq(type(env), "table")
    rawset(env, 1, {}) rawset(env, 2, {}) rawset(env, "__close", print)
  end
  io.write("")
  io.flush()
  expect_eq(io.type(io.output()), "file")
  expect_eq(select(2, io.close()), "cannot close standard file")
  -- A script's own environment comes back as it gave it.
  local mine = {}
  for _, u in ipairs({ newproxy(), dir }) do
    debug.setfenv(u, mine)
    expect_true(rawequal(debug.getfenv(u), mine), "the script's own environment")
  end
  lock:free()
  tmp:close()
end)

-- Every C function in the metatable of a userdata kind of Lua's or a library's (files, LuaFileSystem's directories
-- and locks), and in its methods, takes a value of that kind alone. Before, the directories' finaliser and close read
-- any value as a directory.
test("a library kind's methods and metamethods called by hand with a value of another kind raise", function()
  local _, dir = lfs.dir(".")
  local lock = lfs.lock_dir(__kxtest_scratch)
  local kinds = { { "FILE*", io.stdout }, { "directory", dir }, { "lock", lock } }
  local foreign = { {}, newproxy(), newproxy(true), "text", 5, kx.misc.FloatVector(1, 2), print }
  for _, kind in ipairs(kinds) do foreign[#foreign + 1] = kind[2] end
  local called = 0
  for _, kind in ipairs(kinds) do
    local meta = getmetatable(kind[2])
    local functions = {}
    for _, t in ipairs({ meta, type(meta.__index) == "table" and meta.__index or {} }) do
      for name, f in pairs(t) do if type(f) == "function" then functions[name] = f end end
    end
    for name, f in pairs(functions) do
      for _, value in ipairs(foreign) do
        if getmetatable(value) ~= meta then
          local ok, message = pcall(f, value, value)
          called = called + 1
          expect_false(ok, kind[1] .. " " .. name .. " took a " .. type(value))
          expect_true(tostring(message):find("expected", 1, true) ~= nil, tostring(message))
        end
      end
    end
  end
  expect_true(called > 30, "functions called: " .. called)
  expect_eq(take_reports()[1], nil)
  -- A method's own errors still name it, with its arguments counted as the script wrote them.
  for _, row in ipairs({ { function() io.stdout:seek("bogus") end, "bad argument #1 to 'seek' (invalid option" },
                         { function() getmetatable(dir).__gc({}) end, "bad argument #1 to '__gc' (directory" } }) do
    local _, message = pcall(row[1])
    expect_true(tostring(message):find(row[2], 1, true) ~= nil, tostring(message))
  end
  -- Each goes on as what it is.
  expect_true(type(dir:next()) == "string", "the directory is still read")
  io.write("")
  lock:free()
  dir, lock = nil, nil
  collectgarbage() collectgarbage()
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

-- A frame's function (debug.getinfo(...).func) is handed out when it is a Lua function or a library's, a function a
-- script reaches anyway: what else runs C on a stack (the engine's protected bodies, the functions of Lua's own that
-- the engine's replace and call) never comes back, neither from a live stack nor from a coroutine that died inside.
local function is_library_function(f)
  for _, library in pairs(package.loaded) do
    if type(library) == "table" then
      for _, v in pairs(library) do
        if rawequal(v, f) then return true end
      end
    end
  end
  return false
end

-- The functions handed out for the frames of a stack (a thread's, or the caller's from level 1 up), and how many
-- frames gave none.
local function stack_functions(co)
  local found, hidden = {}, 0
  for level = co and 0 or 2, 40 do
    local info = co and debug.getinfo(co, level, "fS") or debug.getinfo(level, "fS")
    if not info then break end
    if info.func then
      found[#found + 1] = { func = info.func, what = info.what }
    else
      hidden = hidden + 1
    end
  end
  return found, hidden
end

local function expect_reachable_only(found, what)
  for _, frame in ipairs(found) do
    expect_true(frame.what ~= "C" or is_library_function(frame.func), what .. ": a C function no library holds")
  end
end

-- Each row: the call a coroutine dies in, then what a script did with the function it took off the dead stack
-- (Lua's own, before): every use is refused or harmless, whichever function comes back.
test("a coroutine that died in the debug library or io.lines hands out none of the functions they replace", function()
  local fifo = __kxtest_scratch .. "/pipe"
  expect_eq(os.execute("mkfifo '" .. fifo .. "'"), 0)
  local closedInput = io.tmpfile()
  local lock = lfs.lock_dir(__kxtest_scratch)
  local lockMeta, files = getmetatable(lock), getmetatable(io.stdout)
  local rows = {
    { "io.write's environment replaced", debug.setfenv, { function() end, 5 },
      function(f) f(io.write, {}) end },
    { "the files' metatable on an engine object", debug.setmetatable, { 5, 5 },
      function(f) local v = kx.misc.FloatVector(1, 2) f(v, files) v:write("x") end },
    { "LuaFileSystem's lock metatable on an engine object, collected", debug.setmetatable, { 5, 5 },
      function(f) local v = kx.misc.FloatVector(1, 2) f(v, lockMeta) v = nil collectgarbage() collectgarbage() end },
    { "a C function's slot set from table.sort's comparator", debug.setlocal, { 1, "x" },
      function(f) table.sort({ 3, 1, 2 }, function(a, b) f(2, 1, 42) return a < b end) end },
    { "a reference value's owner link emptied", debug.setfenv, { function() end, 5 },
      function(f) local d = probe.Derived() local pos = d.pos f(pos, {}) end },
    { "a C function's slots read", debug.getlocal, { 1, "x" },
      function(f) table.sort({ 3, 1, 2 }, function(a, b) assert(select("#", f(2, 1)) > 0) return a < b end) end },
    { "Lua's own io.lines on a named pipe", function() io.input(closedInput) closedInput:close() return io.lines() end,
      {}, function(f) f(fifo) end },
  }
  for _, row in ipairs(rows) do
    local name, dies, args, use = row[1], row[2], row[3], row[4]
    local co = coroutine.create(function() return dies(unpack(args)) end)
    expect_false(coroutine.resume(co), name .. ": the call raised")
    io.input(io.stdin)
    local found = stack_functions(co)
    expect_reachable_only(found, name)
    for _, frame in ipairs(found) do
      if frame.what == "C" and is_library_function(frame.func) then
        expect_false(pcall(use, frame.func), name .. ": refused")
      end
    end
    take_reports()
  end
  -- Each went on as what it is.
  expect_eq(io.type(io.stdout), "file")
  io.write("")
  lock:free()
  collectgarbage() collectgarbage()
  os.remove(fifo)
end)

test("below a window handler, a frame's function is a Lua function or a library's, and calling it harms nothing",
  function()
    local gui = kx.gui
    local app = kx.core.g_Application
    app.GetSettings().LoadXml("gui.xml")
    local window = gui.CWindow()
    window.Load(app.GetSettings().GetChild("GUI", false).GetChildByAttribute("window", "id", "below", false),
      app.GetSettings().GetChild("GUITemplates", false))
    window.SetSize(400, 300)
    local found, hidden
    Below = { OnMouseDown = function() found, hidden = stack_functions() return true end }
    expect_eq(window.OnMouseDown(kx.misc.IntVector(5, 5), 0, 0, true), true)
    expect_true(hidden > 0, "the engine's own frames are there")
    expect_reachable_only(found, "below the handler")
    for _, frame in ipairs(found) do
      if frame.what == "C" then
        for _, args in ipairs({ {}, { newproxy() }, { 5, "x" } }) do pcall(frame.func, unpack(args)) end
      end
    end
    take_reports()
    -- debug.getinfo's options are Lua's: '>' would take whatever lies on the stack for a function.
    local function idle() end
    for _, call in ipairs({ function() return debug.getinfo(1, ">S") end,
                            function() return debug.getinfo(coroutine.create(idle), 0, ">f") end,
                            function() return debug.getinfo(print, ">") end }) do
      expect_error(call, "invalid option")
    end
    Below = nil
  end)
