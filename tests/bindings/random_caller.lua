-- Typed random calls over a Lua state's whole script API, shared by the harness's suite (suites/typed_random.lua)
-- and the game's (tests/app/kxgame_random_calls_test.sh, in the running game between frames). The classes and free
-- functions are found by walking the published tables; what each takes comes from the binding's declarations (the
-- texts of its "candidates are" lists). Objects are made with the declared constructors and kept from results; each
-- call gets arguments of the declared kinds, often hostile ones (nil, NaN, infinities, huge and negative numbers,
-- long texts with zero bytes, objects of other classes, objects whose engine side went), with collections between
-- calls and objects dropped while others still refer to them.
--
-- local caller = dofile("random_caller.lua").new(options), options:
--   signatures(name)  the declarations of a full name: { methods = { name = { text... } }, constructors = { text... },
--                     bases = { name... } } for a class, { functions = { text... } } for a function, nil for others
--   deny              { [full name] = reason }: calls that legitimately end, block or leave the sandbox
--   reports()         the binding reports since the last call (a list of texts), nil where they go to the log
--   pause(round)      called after every call (the game yields there now and then, so that frames pass)
--   unbound           C++ class names no area declares (their "can't find generic class" report is not a fault)
--   numbers           "full": number parameters get the whole range half of the time
--   texts             more texts to pass where text is taken (a game's own ids and file names, to reach its loaders)
--   debug             also use the debug library now and then: metatables of every kind at hand (engine classes and
--                     values' own, files, LuaFileSystem's directories and locks, proxies) given to userdata of every
--                     kind, the environments of C functions and objects read, written into and replaced
--   scratch           a folder of the run's own, where the debug steps take a LuaFileSystem lock
--   withhold          { function... }: C functions that gathering must not call (a test host's own, which no game has)
--   gather            also gather every C function a script can reach by any road other than the published tables
--                     (the frames of the stack through debug.getinfo, inside every kind of callback Lua offers and in
--                     coroutines alive and dead, the upvalues of what is gathered, the metatables of every value at
--                     hand and the environments of functions) and call each with hostile arguments; caller.gather(tag)
--                     gathers from the stack where it is called (a callback of the engine's), caller.gathered lists them
-- caller.run(seed, calls) makes the calls; caller.tally counts what they did; caller.faults keeps the first reports
-- that say the binding itself failed (a "panic" text, but for the unbound kinds).

local M = {}

local tag = "__KXBIND_LUANAMESPACEDESCRIPTIONTAG"

-- Lua's own libraries, and the stand-in classes of the harness (the binding suites' probes and the lifetime suites'
-- engine side), which are not the engine's interface.
local libraries = { string = 1, table = 1, math = 1, io = 1, os = 1, debug = 1, coroutine = 1, package = 1,
                    lfs = 1, _G = 1, probe = 1, lifetimes = 1 }

local numbers = { int = 1, unsigned = 1, short = 1, ["unsigned short"] = 1, char = 1, ["unsigned char"] = 1,
                  long = 1, ["unsigned long"] = 1, ["long long"] = 1, float = 1, double = 1 }

-- "Name(const kx.gui.CWidget&, int) const" -> { "const kx.gui.CWidget&", "int" }
local function parameters(text)
  local inside = text:match("%((.*)%)")
  local list = {}
  if not inside or inside == "" then return list end
  local depth, start = 0, 1
  for i = 1, #inside do
    local c = inside:sub(i, i)
    if c == "<" or c == "(" then depth = depth + 1
    elseif c == ">" or c == ")" then depth = depth - 1
    elseif c == "," and depth == 0 then
      list[#list + 1] = inside:sub(start, i - 1):gsub("^%s+", "")
      start = i + 1
    end
  end
  list[#list + 1] = inside:sub(start):gsub("^%s+", "")
  return list
end

-- A repeatable generator: pick(n) gives 1 .. n. The harness's own (random_picker) where there is one, so that its
-- seeds stay as they were; else Lua's, seeded.
local function picker(seed)
  if random_picker then return random_picker(seed) end
  math.randomseed(seed)
  return function(n) return math.random(n) end
end

function M.new(options)
  local deny = options.deny or {}
  local fullRange = options.numbers == "full"
  local pause = options.pause or function() end
  local reports = options.reports or function() return {} end
  local classes, functions, singletons = {}, {}, {}
  local function skipped(name) return deny[name] end

  local function walk(t, prefix, seen)
    if seen[t] then return end
    seen[t] = true
    local keys = {}
    for k in pairs(t) do if type(k) == "string" and k ~= tag then keys[#keys + 1] = k end end
    table.sort(keys)
    for _, k in ipairs(keys) do
      local v = rawget(t, k)
      local path = prefix == "" and k or (prefix .. "." .. k)
      if type(v) == "table" then
        local name = rawget(v, tag)
        if type(name) == "string" then
          local d = options.signatures(name)
          if d and d.methods and not skipped(name) then
            classes[name] = { methods = d.methods, constructors = d.constructors or {}, bases = d.bases or {}, table = v }
          end
        end
        walk(v, path, seen)
      elseif type(v) == "function" and prefix ~= "" then
        local d = options.signatures(path)
        if d and d.functions and not skipped(path) then
          functions[#functions + 1] = { name = path, fn = v, texts = d.functions }
        end
      elseif type(v) == "userdata" and prefix ~= "" then
        singletons[#singletons + 1] = v
      end
    end
  end
  do
    local seen = {}
    local roots = {}
    for k, v in pairs(_G) do
      if type(k) == "string" and type(v) == "table" and not libraries[k] and not k:find("^__") then
        roots[#roots + 1] = k
      end
    end
    table.sort(roots)
    for _, k in ipairs(roots) do walk(_G[k], k, seen) end
  end

  -- The kind of a parameter: "number", "enum", "bool", "text", "wide", "class" (with its class name) or "any".
  local function kind(parameter)
    if numbers[parameter] then return "number" end
    if parameter:find("^enum ") then return "enum" end
    if parameter == "bool" then return "bool" end
    if parameter == "const char*" then return "text" end
    if parameter == "const wchar_t*" then return "wide" end
    local name = parameter:gsub("^const ", ""):gsub("[%s%*&]+$", ""):gsub(" const$", "")
    if classes[name] then return "class", name end
    return "any"
  end
  local function signature(text)
    local list = {}
    for i, p in ipairs(parameters(text)) do
      local k, name = kind(p)
      list[i] = { kind = k, class = name }
    end
    return list
  end

  -- Every class with its own and inherited methods (by full method name), and the classes that derive from it.
  local methods, derived = {}, {}
  for name in pairs(classes) do derived[name] = { name } end
  local function gather(name, into, seen)
    if seen[name] or not classes[name] then return end
    seen[name] = true
    for method, texts in pairs(classes[name].methods) do
      local full = name .. "." .. method
      if not into[method] and not skipped(full) and not skipped(method) then
        local overloads = {}
        for i, text in ipairs(texts) do overloads[i] = signature(text) end
        into[method] = overloads
      end
    end
    for _, base in ipairs(classes[name].bases) do gather(base, into, seen) end
  end
  local classNames = {}
  for name in pairs(classes) do
    classNames[#classNames + 1] = name
    methods[name] = {}
    gather(name, methods[name], {})
    local seen = {}
    local function up(base)
      if seen[base] or not derived[base] then return end
      seen[base] = true
      if base ~= name then table.insert(derived[base], name) end
      for _, b in ipairs(classes[base].bases) do up(b) end
    end
    up(name)
  end
  table.sort(classNames)
  for _, f in ipairs(functions) do
    f.overloads = {}
    for i, text in ipairs(f.texts) do f.overloads[i] = signature(text) end
  end
  local methodNames = {}
  for _, name in ipairs(classNames) do
    local list = {}
    for method in pairs(methods[name]) do list[#list + 1] = method end
    table.sort(list)
    methodNames[name] = list
  end

  local caller = { classes = classes, classNames = classNames, functions = functions, methods = methods,
                   tally = { returned = 0, raised = 0, reports = 0, debug = 0, gathered = 0, gatheredCalls = 0 },
                   faults = {}, gathered = {} }
  local tally, faults = caller.tally, caller.faults

  -- Reports are what hostile arguments rightly get; a "panic" text says the binding itself failed, except the ones
  -- its declarations give for the kinds no script class stands for (only nil passes where they are taken).
  local function fault(text)
    if not text:find("panic", 1, true) then return false end
    for _, kind in ipairs(options.unbound or {}) do
      if text:find("can't find generic class for 'kxbind::i::ClassRecord<" .. kind .. ">'", 1, true) then return false end
    end
    return true
  end
  local function note(where, text)
    faults.count = (faults.count or 0) + 1
    if #faults < 5 then faults[#faults + 1] = where .. ": " .. text end
  end
  caller.note = note
  -- Takes the reports since the last call, counts them and notes the faults among them.
  local function drain(where)
    local got = reports() or {}
    for _, text in ipairs(got) do
      if fault(text) then note(where, text) end
    end
    return #got
  end
  caller.drain = drain

  -- Gathering. Lua's own functions that legitimately end the game, block, leave the test's folder or take the
  -- caller's own state away (its environment, its hook, its thread, the strings' metatable that its own text:match
  -- reads, which debug.setmetatable("", nil) takes away) are never called by what is gathered; everything else
  -- reached is, the engine's internals first of all. The debug steps give debug.setmetatable userdata of every kind.
  -- What was met is known for as long as it lives: each gathering in callbacks makes new closures (their upvalues hold
  -- the objects of the pool), and a table that kept them all would fill the state's memory over a long seed. The C
  -- functions to call are kept, the newest in place of older ones past a bound (a method read is a new closure).
  local gathered, known = caller.gathered, setmetatable({}, { __mode = "k" })
  local gatheredBound = 1000
  local withheld = {}
  for _, f in ipairs({ os.exit, os.execute, io.popen, os.remove, os.rename, io.read, io.lines, io.input, io.output,
                       debug.debug, debug.sethook, debug.setmetatable, setfenv, coroutine.yield, collectgarbage, dofile,
                       require, module, loadfile, lfs and lfs.chdir, lfs and lfs.rmdir, lfs and lfs.lock_dir,
                       lfs and lfs.touch, lfs and lfs.link, lfs and lfs.mkdir, lfs and lfs.lock, print, io.write }) do
    if f then withheld[f] = true end
  end
  for _, f in ipairs(options.withhold or {}) do withheld[f] = true end
  for name in pairs(deny) do
    local t = _G
    for part in name:gmatch("[^.]+") do t = type(t) == "table" and rawget(t, part) or nil end
    if type(t) == "function" then withheld[t] = true end
  end
  -- Every function published where the walk went is already called by its declarations.
  for _, f in ipairs(functions) do known[f.fn] = true end
  local seenValues = setmetatable({}, { __mode = "k" })
  -- The name of a function of Lua's libraries or of their values' metatables and environments, for the trace: a
  -- gathered function that took the game down is named by what it is as well as by its road.
  local libraryNames
  local function libraryName(f)
    if not libraryNames then
      libraryNames = {}
      local function named(t, prefix)
        if type(t) ~= "table" then return end
        for k, v in pairs(t) do if type(v) == "function" then libraryNames[v] = prefix .. tostring(k) end end
      end
      for name in pairs(libraries) do named(rawget(_G, name), name == "_G" and "" or name .. ".") end
      local file = io.tmpfile()
      local _, dir = lfs.dir(".")
      for kind, v in pairs({ file = file, stdout = io.stdout, dir = dir }) do
        local ok, meta = pcall(debug.getmetatable, v)
        if ok and type(meta) == "table" then named(meta, kind .. " metatable.") named(meta.__index, kind .. ":") end
        local got, env = pcall(debug.getfenv, v)
        if got then named(env, kind .. " environment.") end
      end
      file:close()
    end
    return libraryNames[f] or tostring(f)
  end
  local function isC(f)
    local ok, info = pcall(debug.getinfo, f, "S")
    return ok and type(info) == "table" and info.what == "C"
  end
  local follow
  local function add(f, road)
    if type(f) ~= "function" or known[f] then return end
    known[f] = true
    caller.tally.gathered = caller.tally.gathered + 1
    if isC(f) and not withheld[f] then
      local at = #gathered < gatheredBound and #gathered + 1 or caller.tally.gathered % gatheredBound + 1
      gathered[at] = { fn = f, road = road }
    end
    follow(f, road)
  end
  -- The roads out of a value: a function's upvalues and environment, a value's metatable and environment, a table's
  -- fields, two tables deep (an environment is most often the globals, whose libraries the walk left out).
  local function fields(t, road, depth)
    if type(t) ~= "table" or seenValues[t] or depth > 2 then return end
    seenValues[t] = true
    for k, v in pairs(t) do
      if type(v) == "function" then add(v, road)
      elseif type(v) == "table" then fields(v, road, depth + 1) end
    end
  end
  function follow(v, road)
    if type(v) == "function" then
      for i = 1, 255 do
        local ok, name, value = pcall(debug.getupvalue, v, i)
        if not ok or name == nil then break end
        if type(value) == "function" then add(value, road .. " upvalue")
        elseif type(value) == "table" then fields(value, road .. " upvalue", 1) end
      end
    end
    if type(v) == "function" or type(v) == "userdata" or type(v) == "thread" then
      local ok, env = pcall(debug.getfenv, v)
      if ok then fields(env, road .. " environment", 1) end
    end
    local ok, meta = pcall(debug.getmetatable, v)
    if ok then fields(meta, road .. " metatable", 1) end
  end
  caller.follow = follow
  -- The frames of a stack, the running one's or a coroutine's.
  local function frames(co, road)
    for level = 0, 60 do
      local ok, info
      if co then ok, info = pcall(debug.getinfo, co, level, "f") else ok, info = pcall(debug.getinfo, level, "f") end
      if not ok or type(info) ~= "table" then break end
      add(info.func, road .. " level " .. level)
    end
  end
  function caller.gather(road)
    frames(nil, road)
  end
  -- Inside every kind of callback a script can have Lua call: a comparator, a replacement, a metamethod of each kind,
  -- an error handler, a finaliser, a protected call, an iterator, and coroutines resumed, wrapped, ended by an error
  -- inside a library function (the debug library's among them) and ended by a return.
  local function gatherInCallbacks(hostileValue)
    table.sort({ 3, 1, 2 }, function(a, b) frames(nil, "table.sort's comparator") return a < b end)
    string.gsub("ab", "%w", function() frames(nil, "string.gsub's replacement") end)
    local meta = {}
    for _, event in ipairs({ "__index", "__newindex", "__call", "__concat", "__lt", "__le", "__eq", "__add",
                             "__unm", "__len", "__tostring" }) do
      meta[event] = function() frames(nil, "metamethod " .. event) return 1 end
    end
    local a, b = setmetatable({}, meta), setmetatable({}, meta)
    pcall(function()
      local _ = a.x; a.y = 1; a(); local _ = a .. b; local _ = a < b; local _ = a <= b; local _ = a == b
      local _ = a + 1; local _ = -a; tostring(a)
    end)
    xpcall(function() error("gathering") end, function() frames(nil, "xpcall's handler") end)
    pcall(frames, nil, "pcall")
    for _ in (function() frames(nil, "an iterator") return nil end) do end
    local proxy = newproxy(true)
    getmetatable(proxy).__gc = function() frames(nil, "a finaliser") end
    proxy = nil
    local alive = coroutine.create(function() frames(nil, "a coroutine") coroutine.yield() end)
    coroutine.resume(alive)
    frames(alive, "a suspended coroutine")
    coroutine.wrap(function() frames(nil, "a wrapped coroutine") end)()
    -- Coroutines that died inside a library function: the frames of the function that raised stay on their stacks.
    local raisers = { function() debug.setmetatable(hostileValue, "not a table") end,
                      function() debug.setfenv(hostileValue, "not a table") end,
                      function() debug.getlocal(1000, 1) end, function() debug.setlocal(1000, 1, 1) end,
                      function() debug.getupvalue(nil) end, function() debug.setupvalue(print, 1, 1) end,
                      function() debug.getinfo("x") end, function() debug.getfenv() end,
                      function() setmetatable(1, 2) end, function() io.lines("/nonexistent/x") end,
                      function() string.rep() end, function() table.sort({ 1, "a" }) end,
                      function() coroutine.resume(coroutine.running()) end, function() error({}) end }
    for i, raise in ipairs(raisers) do
      local dead = coroutine.create(raise)
      coroutine.resume(dead)
      frames(dead, "a coroutine dead by raiser " .. i)
    end
    local ended = coroutine.create(function() return 1 end)
    coroutine.resume(ended)
    frames(ended, "a coroutine that returned")
  end
  -- Calls a gathered function inside a coroutine that then lies dead or suspended: what it left there is gathered too.
  local function gatherAfter(f, args, n)
    local co = coroutine.create(function() return f(unpack(args, 1, n)) end)
    coroutine.resume(co)
    frames(co, "a coroutine after a gathered call")
  end

  local zeros = string.rep("a\0", 3000)
  local hostileNumbers = { 0 / 0, math.huge, -math.huge, 2 ^ 31, 2 ^ 32, -2 ^ 31 - 1, 2 ^ 53, 2 ^ 63, 1e30, -1e30,
                           -1, -0.5, 255, 65536 }
  local plainNumbers = { 0, 1, 2, 3, 5, 10, 100, 0.5 }
  local texts = { "", "a", "id", "main", "x.gz", "$$", "%s%n%d%x", "scripts/none.lua", "w", zeros,
                  string.rep("z", 70000) }
  local ownTexts = options.texts or {}

  -- Values that hold a Lua state of their own, which takes its memory from the one pool: a couple are kept at a time,
  -- or the states alone would fill the pool.
  local heavy = { ["kx.lua.CLua"] = 2 }

  -- seed, calls, and values to start the pool with (a renderer handed to the script, say).
  function caller.run(seed, calls, given)
    local pick = picker(seed)
    local pool, all = {}, {}
    local function keep(v)
      if type(v) ~= "userdata" then return end
      local ok, name = pcall(__get_type, v)
      drain("__get_type")
      if not ok or type(name) ~= "string" or not classes[name] then return end
      pool[name] = pool[name] or {}
      local list = pool[name]
      local most = heavy[name] or 24
      if #list < most then list[#list + 1] = v else list[pick(#list)] = v end
      if heavy[name] then return end
      if #all < 200 then all[#all + 1] = v else all[pick(#all)] = v end
    end
    for _, v in ipairs(singletons) do keep(v) end
    for _, v in ipairs(given or {}) do keep(v) end
    if options.gather then
      for _, v in ipairs(all) do follow(v, "an engine value") end
      for _, f in ipairs(functions) do follow(f.fn, f.name) end
      for _, v in ipairs({ io.stdout, newproxy(true), coroutine.create(function() end), "", 0 }) do follow(v, type(v)) end
      frames(nil, "the caller")
    end

    local function object(name)
      local family = derived[name] or { name }
      for _ = 1, 3 do
        local list = pool[family[pick(#family)]]
        if list and #list > 0 then return list[pick(#list)] end
      end
      return nil
    end
    local function hostile()
      local choice = pick(6)
      if choice == 1 then return nil
      elseif choice == 2 then return hostileNumbers[pick(#hostileNumbers)]
      elseif choice == 3 then return texts[pick(#texts)]
      elseif choice == 4 then return #all > 0 and all[pick(#all)] or nil -- an object of any class
      elseif choice == 5 then return pick(2) == 1
      else return {} end
    end
    local function value(p)
      if pick(5) == 1 then return hostile() end
      if p.kind == "number" and fullRange and pick(2) == 1 then
        if pick(2) == 1 then return hostileNumbers[pick(#hostileNumbers)] end
        return (pick(2001) - 1001) / 7 * 10 ^ (pick(81) - 41)
      end
      if p.kind == "number" then return plainNumbers[pick(#plainNumbers)] end
      if p.kind == "enum" then return pick(4) - 1 end
      if p.kind == "bool" then return pick(2) == 1 end
      if p.kind == "text" then
        if #ownTexts > 0 and pick(2) == 1 then return ownTexts[pick(#ownTexts)] end
        return texts[pick(#texts)]
      end
      if p.kind == "wide" then return pick(2) == 1 and texts[pick(#texts)] or std.wstring(texts[pick(5)]) end
      if p.kind == "class" then return object(p.class) end
      return hostile()
    end
    local function arguments(overload)
      local list = {}
      for i, p in ipairs(overload) do list[i] = value(p) end
      -- Now and then one argument too many or too few.
      local n = #overload
      if pick(20) == 1 then n = n + 1 list[n] = hostile() elseif pick(20) == 1 and n > 0 then n = n - 1 end
      return list, n
    end
    -- The debug library's steps: userdata of every kind (engine objects from the pool, files, directories, a lock,
    -- proxies) and the metatables met so far (false stands for nil), C functions of the engine and of Lua's libraries.
    local current = "the start"
    local trace = options.trace or function() end
    local others, metas, cfunctions = {}, { false, {} }, { io.write, io.read, io.lines, io.close, print, tostring }
    local lock
    if options.debug then
      local tmp = io.tmpfile()
      local _, dir = lfs.dir(".")
      local proxy = newproxy(true)
      others = { tmp, dir, proxy, newproxy() }
      if options.scratch then
        lock = lfs.lock_dir(options.scratch)
        if lock then others[#others + 1] = lock end
      end
      for _, u in ipairs(others) do metas[#metas + 1] = debug.getmetatable(u) end
      for _, f in ipairs(functions) do if #cfunctions < 200 then cfunctions[#cfunctions + 1] = f.fn end end
    end
    local function anyUserdata()
      if #all > 0 and pick(2) == 1 then return all[pick(#all)] end
      return others[pick(#others)]
    end
    local function debugStep()
      local choice = pick(7)
      local target = anyUserdata()
      tally.debug = tally.debug + 1
      if choice == 1 then
        -- A metatable at hand, taken from a value now and then.
        local meta = debug.getmetatable(target)
        if meta and #metas < 64 then metas[#metas + 1] = meta end
      elseif choice <= 3 then
        local meta = metas[pick(#metas)]
        current = "debug.setmetatable"
        trace(current)
        pcall(debug.setmetatable, target, meta or nil)
      elseif choice == 4 then
        local f = pick(2) == 1 and cfunctions[pick(#cfunctions)] or target
        current = "debug.getfenv"
        trace(current)
        local ok, env = pcall(debug.getfenv, f)
        if ok and type(env) == "table" then
          for _, key in ipairs({ 1, 2, "__close", "__index" }) do
            if pick(2) == 1 then rawset(env, key, hostile()) end
          end
        end
      elseif choice == 5 then
        current = "debug.setfenv"
        trace(current)
        -- Not a file's: what a file's environment may hold is the files' own rule, with a report of its own.
        local f = (pick(2) == 1 or io.type(target)) and cfunctions[pick(#cfunctions)] or target
        pcall(debug.setfenv, f, pick(2) == 1 and {} or _G)
      elseif choice == 6 then
        -- A class's metamethods called by hand with a value of any kind.
        local meta = metas[pick(#metas)]
        if meta then
          local names = {}
          for k, v in pairs(meta) do if type(k) == "string" and type(v) == "function" and k ~= "__gc" then names[#names + 1] = k end end
          table.sort(names)
          if #names > 0 then
            current = "metamethod " .. names[pick(#names)] .. " by hand"
            trace(current)
            pcall(meta[names[pick(#names)]], target, hostile())
          end
        end
      else
        trace("collection step")
        collectgarbage("step", 100)
      end
      tally.reports = tally.reports + drain(current)
    end

    local function call(f, list, n)
      local results = { pcall(f, unpack(list, 1, n)) }
      tally[results[1] and "returned" or "raised"] = tally[results[1] and "returned" or "raised"] + 1
      tally.reports = tally.reports + drain(current)
      for i = 2, #results do keep(results[i]) end
    end

    -- A first object of every class that has a constructor; a class without one raises, with no report.
    for _, name in ipairs(classNames) do
      local constructors = classes[name].constructors
      local class = classes[name].table
      current = name .. " constructor"
      trace(current)
      if #constructors > 0 then
        for _ = 1, 2 do
          call(class, arguments(signature(constructors[pick(#constructors)])))
        end
      else
        local ok, message = pcall(class)
        local expected = "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for " .. name .. "!\n"
        if drain(current) > 0 or ok or message ~= expected then note(current, tostring(message)) end
      end
      pause(0)
    end

    local function gatheredStep()
      if pick(8) == 1 then
        current = "gathering in callbacks"
        trace(current)
        gatherInCallbacks(#all > 0 and all[pick(#all)] or nil)
        tally.reports = tally.reports + drain(current)
      end
      if #gathered == 0 then return end
      local g = gathered[pick(#gathered)]
      local list, n = {}, pick(4) - 1
      for i = 1, n do list[i] = hostile() end
      current = "gathered C function " .. libraryName(g.fn) .. " (" .. g.road .. ")"
      trace(current)
      tally.gatheredCalls = tally.gatheredCalls + 1
      if pick(4) == 1 then gatherAfter(g.fn, list, n) else call(g.fn, list, n) end
      tally.reports = tally.reports + drain(current)
    end

    for round = 1, calls do
      local choice = options.debug and pick(options.gather and 12 or 11) or pick(10)
      if choice == 12 then
        gatheredStep()
      elseif choice == 11 then
        debugStep()
      elseif choice == 1 and #functions > 0 then
        local f = functions[pick(#functions)]
        current = f.name
        trace(f.name)
        call(f.fn, arguments(f.overloads[pick(#f.overloads)]))
      elseif choice == 2 then
        local name = classNames[pick(#classNames)]
        local constructors = classes[name].constructors
        if #constructors > 0 then
          local class = classes[name].table
          current = name .. " constructor"
          trace(current)
          call(class, arguments(signature(constructors[pick(#constructors)])))
        end
      else
        local name = classNames[pick(#classNames)]
        local names = methodNames[name]
        local o = object(name)
        if o and #names > 0 then
          local method = names[pick(#names)]
          local overloads = methods[name][method]
          current = name .. "." .. method
          local ok, f = pcall(function() return o[method] end)
          drain(current)
          trace(current)
          if ok and type(f) == "function" then call(f, arguments(overloads[pick(#overloads)])) end
        end
      end
      if round % 97 == 0 then
        trace("collection step")
        collectgarbage("step", 200)
      end
      if round % 500 == 0 then
        -- Forget half of what is held, so that objects go while others still refer to them.
        for _, list in pairs(pool) do
          for i = #list, 1, -1 do if pick(2) == 1 then table.remove(list, i) end end
        end
        for i = #all, 1, -1 do if pick(2) == 1 then table.remove(all, i) end end
        trace("full collection")
        collectgarbage("collect")
      end
      pause(round)
    end
    if lock then pcall(lock.free, lock) end
    pool, all, others, metas = nil, nil, nil, nil
    collectgarbage("collect")
    drain("the last collection")
  end

  return caller
end

return M
