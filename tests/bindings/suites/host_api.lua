-- kx.lua (further hosts), kx.diag (log lines and boxes), kx.replay (recorder and player) and the
-- sound area that publishes nothing.

CLua = kx.lua.CLua
function scratch(name) return __kxtest_scratch .. "/" .. name end
function read_file(path) local f = io.open(path, "rb") if not f then return nil end local s = f:read("*a") f:close() return s end
function write_file(path, bytes) local f = assert(io.open(path, "wb")) f:write(bytes) f:close() end
-- The log lines written since the mark (the log file as it is on disk).
function log_since(mark) return (read_file(__kxtest_log) or ""):sub(mark + 1) end
function log_mark() return #(read_file(__kxtest_log) or "") end

test("a host made by a script runs code, reports failures and is found by its id until collected", function()
  local t = CLua("t", false)
  expect_true(t.Run(std.string("x = 40 + 2 return x")), "a chunk that runs")
  expect_true(t.Run(std.wstring("y = 1")), "wide code")
  kx.diag.LogA("test", kx.diag.LogError, "mark") -- flushes what came before
  local mark = log_mark()
  expect_false(t.Run(std.string("error('boom')")), "a chunk that fails")
  expect_false(t.Run(std.string("this is not lua")), "a chunk that does not compile")
  local log = log_since(mark)
  expect_true(log:find("][lua][3]: [string \"error('boom')\"]:1: boom", 1, true), "the Lua Error line: " .. log)
  expect_eq(CLua.GetLua("t").GetId().c_str(), "t")
  expect_eq(t.GetId().c_str(), "t")
  local second = CLua("t", false)
  expect_true(CLua.GetLua("t").Run(std.string("return x == 42")) and CLua.GetLua("t").Run(std.string("assert(x == 42)")),
    "the first host keeps the id")
  second = nil
  expect_eq(CLua.GetLua(""), nil, "an empty id is never registered")
  expect_eq(CLua.GetLua("nobody"), nil)
  t = nil
  collectgarbage()
  collectgarbage()
  expect_eq(CLua.GetLua("t"), nil, "collected")
end)

test("Run with a plain Lua string is ambiguous; BindKX gives a new host the framework", function()
  local h = CLua("", false)
  expect_rows({
    { function() return h.Run("x = 1") end, error = "Can't match method to call 'kx.lua.CLua.Run'" },
    { function() return CLua(5) end, error = "Can't match constructor to create kx.lua.CLua" },
  })
  expect_false(h.Run(std.string("assert(kx and kx.diag)")), "a bare host has no framework")
  kx.lua.BindKX(h)
  expect_true(h.Run(std.string("assert(kx.diag.LogA and kx.misc.FloatVector and kx.lua.CLua and kx.replay.g_Record)")),
    "the framework tables after BindKX")
  h.LoadScript(nil)
end)

test("LoadScript and LoadLuaScripts read files inside the game's folders only", function()
  local f = assert(io.open(__kxtest_scratch .. "/a.lua", "w")) f:write("loaded_a = (loaded_a or 0) + 1") f:close()
  f = assert(io.open(__kxtest_scratch .. "/b.lua.bak", "w")) f:write("loaded_b = true") f:close()
  lfs.mkdir(__kxtest_scratch .. "/sub")
  f = assert(io.open(__kxtest_scratch .. "/sub/c.lua", "w")) f:write("loaded_c = true") f:close()
  local h = CLua("", false)
  h.LoadScript(__kxtest_scratch .. "/a.lua")
  h.LoadLuaScripts(__kxtest_scratch .. "/")
  expect_true(h.Run(std.string("assert(loaded_a == 2 and loaded_b and not loaded_c)")), "the folder's scripts, not the sub-folder's")
  h.LoadScript("/etc/../" .. __kxtest_scratch .. "/../../a.lua")
  h.LoadLuaScripts("/")
  expect_true(h.Run(std.string("assert(loaded_a == 2)")), "nothing loaded from outside")
end)

test("LogA and LogW write the text as given and flush at level 3", function()
  kx.diag.LogA("test", kx.diag.LogError, "mark")
  local mark = log_mark()
  -- The log's writer thread may write a level-1 line at any moment within half a second, so whether it still
  -- waits in the buffer is not asked: the error line must be on disk at once, after it.
  kx.diag.LogW("core", kx.diag.LogInfo, "buffered 100%s")
  kx.diag.LogW("core", kx.diag.LogError, "x %d%% \195\169")
  local lines = log_since(mark)
  local earlier = lines:find("][core][1]: buffered 100%s\n", 1, true)
  local error_line = lines:find("][core][3]: x %d%% \195\169\n", 1, true)
  expect_true(earlier, "the earlier line, flushed with the error: " .. lines)
  expect_true(error_line, "the error line: " .. lines)
  expect_true(earlier and error_line and earlier < error_line, "in the order logged: " .. lines)
  kx.diag.LogA("core", 7, "seven")
  kx.diag.LogA("core", kx.diag.LogTrace, nil)
  expect_true(log_since(mark):find("][core][7]: seven\n", 1, true), "level 7 is written and flushed")
  expect_rows({
    { "kx.diag.LogError + kx.diag.LogWarning * 10 + kx.diag.LogInfo * 100 + kx.diag.LogTrace", 123 },
    { "kx.diag.LogA('core', '2', 'x')", error = "Can't match function to call kx.diag.LogA" },
  })
  take_reports()
  kx.diag.LogW("core", {}, "x")
  local report = take_reports()[1]
  expect_true(report:find("kx.diag.LogW(const char*, enum kx::diag::LogLevel, const wchar_t*)", 1, true), report)
end)

test("message boxes log first; suppression keeps them silent", function()
  kx.diag.LogA("test", kx.diag.LogError, "mark")
  local mark = log_mark()
  kx.diag.message.ShowA("text")
  kx.diag.message.ShowW("caption", "wide")
  kx.misc.MessageBox("body", "title", 0)
  kx.misc.MessageBoxW("w", 0)
  local log = log_since(mark)
  expect_true(log:find("][message][1]: caption: Message\nmessage: text\n", 1, true), "ShowA with one argument")
  expect_true(log:find("][message][1]: caption: caption\nmessage: wide\n", 1, true), "ShowW with two")
  expect_true(log:find("][message][1]: caption: title\nmessage: body\n", 1, true), "MessageBox")
  expect_true(log:find("][message][1]: caption: Message\nmessage: w\n", 1, true), "MessageBoxW")
  expect_rows({
    { "kx.misc.MessageBox('a', 'b')", error = "Can't match function to call kx.misc.MessageBox" },
    { "kx.misc.MessageBoxW('a')", error = "Can't match function to call kx.misc.MessageBoxW" },
  })
end)

test("the recorder and the player", function()
  local rec = kx.replay.g_Record.Instance()
  expect_false(rec.IsRecording())
  rec.Start()
  expect_true(kx.replay.g_Record.Instance().IsRecording(), "one recorder for the process")
  rec.Stop()
  expect_true(rec.SaveEvents(scratch("empty.rec")), "SaveEvents")
  expect_eq(read_file(scratch("empty.rec")), "\16\0\0\0\0\0\0\0", "an empty recording")
  expect_false(rec.SaveEvents(nil), "no path")
  expect_false(rec.SaveEvents("/kxtest_outside.rec"), "a path outside the game's folders")
  local player = kx.replay.g_Playback.Instance()
  expect_true(player.LoadEvents(scratch("empty.rec")), "LoadEvents of the empty recording")
  write_file(scratch("bad.rec"), "\8\0\0\0\0\0\0\0")
  write_file(scratch("short.rec"), "\16\0\0\0\255\255\255\127")
  expect_false(player.LoadEvents(scratch("bad.rec")), "another record size")
  expect_false(player.LoadEvents(scratch("short.rec")), "a count the file cannot hold")
  expect_false(player.LoadEvents(scratch("missing.rec")), "a missing file")
  expect_false(player.LoadEvents(nil), "no path")
  expect_false(player.IsPlaying())
  expect_rows({
    { "kx.sound", nil },
  })
  for _, name in ipairs({ "CRecord", "CPlayback" }) do
    expect_error(loadstring("return kx.replay." .. name .. "()"),
      "GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for kx.replay." .. name .. "!\n")
  end
end)

test("a watching host runs a changed script file again once", function()
  local path, runs = scratch("watched.lua"), scratch("watched_runs.txt")
  -- The script writes how often it ran, so the test sees it from its own interpreter.
  write_file(path, "watched_runs = (watched_runs or 0) + 1 local f = io.open('" .. runs .. "', 'w') f:write(watched_runs) f:close()")
  local h = CLua("watching", true)
  h.LoadScript(path)
  h.CheckFileChanges()
  os.execute("touch -d '2001-01-01 00:00' '" .. path .. "'")
  -- The watcher's thread looks once a second; a loaded machine may take longer, so wait up to 15 s for it.
  for _ = 1, 60 do
    h.CheckFileChanges()
    if read_file(runs) == "2" then break end
    os.execute("sleep 0.25")
  end
  h.CheckFileChanges()
  expect_true(h.Run(std.string("assert(watched_runs == 2)")), "loaded, then run again once after the change")
end)

test("a host whose own handler drops its last value goes once the handler has returned", function()
  local second = CLua("dropped_by_its_handler", false)
  kx.lua.BindKX(second)
  expect_true(second.Run(std.string([[
    Handlers = {}
    function Handlers.DoUpdate(w)
      kx.lua.CLua.GetLua("main").Run(std.string("dropped = nil collectgarbage() collectgarbage()"))
      -- The handler goes on in its own state after the last value holding that state went.
      local t = {}
      for i = 1, 2000 do t[i] = ("x"):rep(i % 7) end
      kx.diag.LogA("test", kx.diag.LogInfo, "handler ended with " .. #t)
      return false
    end
  ]])))
  dropped, second = second, nil
  local w = kx.gui.CLuaWidget("w", 0, 0)
  w.SetLua("dropped_by_its_handler")
  w.SetOverloadTable("Handlers")
  local mark = log_mark()
  w.Update()
  kx.diag.LogA("test", kx.diag.LogError, "mark")
  expect_true(log_since(mark):find("handler ended with 2000", 1, true), "the handler ran to its end")
  expect_eq(dropped, nil)
  expect_eq(CLua.GetLua("dropped_by_its_handler"), nil, "the host went after the call")
  w.Update() -- its host is gone: no handler runs
end)

-- Lua's own os.exit ends the process at once, without the game's close and saves: scripts get the engine's, which asks
-- the game to end in its orderly way. Where no game runs the script (here), it is refused and nothing ends.
test("os.exit without a game to end is a script error naming its line, and the process goes on", function()
  local ok, message = pcall(function() os.exit(3) end)
  expect_false(ok)
  expect_true(message:find("^os.exit%(3%) at .*host_api.lua:%d+: no game runs here to end$"), message)
  expect_error(function() os.exit() end, "os.exit(0) at")
  expect_error(function() os.exit("three") end, "bad argument #1 to 'exit' (number expected, got string)")
end)
