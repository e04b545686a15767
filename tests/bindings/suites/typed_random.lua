-- Typed random calls over the whole script API. The classes and free functions are found by walking the published
-- tables; what each takes comes from the binding's own declarations (__kxtest_signatures: the texts of its
-- "candidates are" lists). Objects are made with the declared constructors and kept from results; each call gets
-- arguments of the declared kinds, often hostile ones (nil, NaN, infinities, huge and negative numbers, long
-- texts with zero bytes, objects of other classes, objects whose engine side went), with collections between
-- calls. Every failure must be a report or a Lua error, and no report may say that the binding itself failed (a
-- class without constructors raises when called): the suite runs under ASan and UBSan.
--
-- KX_FUZZ_SEEDS (default 20), KX_FUZZ_CALLS (calls per seed, default 4000) and KX_FUZZ_FIRST_SEED (default 1)
-- run it longer; a failing seed is printed and can be run alone with KX_FUZZ_FIRST_SEED=n KX_FUZZ_SEEDS=1.
-- KX_FUZZ_NUMBERS=full gives number parameters the whole range half of the time (NaN, infinities, huge, tiny and
-- negative values, fractions) instead of small whole numbers.

local seeds = tonumber(os.getenv("KX_FUZZ_SEEDS") or "") or 20
local callsPerSeed = tonumber(os.getenv("KX_FUZZ_CALLS") or "") or 4000
local firstSeed = tonumber(os.getenv("KX_FUZZ_FIRST_SEED") or "") or 1
local fullRange = os.getenv("KX_FUZZ_NUMBERS") == "full"

-- KX_FUZZ_TRACE=1 writes each call's name to standard error before it runs: the last line names a crash.
local trace = os.getenv("KX_FUZZ_TRACE") and function(name) io.stderr:write(name, "\n") io.stderr:flush() end
  or nil

-- Calls that legitimately end, block or leave the suite's sandbox; each is excluded by its full name.
local deny = {
  -- Modal runs block until a window ends them.
  ["kx.gui.CBaseWindow.DoModal"] = "a modal run waits for EndModal",
  ["kx.core.CApplication.Run"] = "the application's main loop",
  -- Files are written relative to the scratch folder only: the working directory stays there.
  ["kx.misc.SetCurrentDirectory"] = "would move file writes out of the scratch folder",
  -- Publishing the whole interface into a new state takes as long as a thousand other calls.
  ["kx.lua.BindKX"] = "slow, not unsafe",
}

-- The calls themselves, shared with the game's random caller.
local here = debug.getinfo(1, "S").source:gsub("^@", ""):gsub("[^/]*$", "")
local caller = dofile(here .. "../random_caller.lua").new({
  signatures = __kxtest_signatures,
  deny = deny,
  reports = take_reports,
  numbers = fullRange and "full" or nil,
  trace = trace,
  -- The debug library's steps among the calls, with the lock they take in the scratch folder.
  debug = true,
  scratch = __kxtest_scratch,
  -- And every C function reachable some other way than the published tables, called with hostile arguments.
  gather = true,
  withhold = (function()
    -- The harness's own functions, and those of its stand-in classes (probe's hands out what it allocates for the
    -- suites that test taking it over, and a stray call leaks it by design): a game has none of them.
    local own, seen = {}, {}
    local function all(t)
      if seen[t] then return end
      seen[t] = true
      for _, v in pairs(t) do
        if type(v) == "function" then own[#own + 1] = v elseif type(v) == "table" then all(v) end
      end
    end
    for name, f in pairs(_G) do
      if type(name) == "string" and name:find("^__kxtest_") and type(f) == "function" then own[#own + 1] = f end
    end
    for _, stand_in in ipairs({ "probe", "lifetimes" }) do
      if type(rawget(_G, stand_in)) == "table" then all(rawget(_G, stand_in)) end
    end
    return own
  end)(),
  -- Kinds no area declares while a declared method takes or returns them.
  unbound = { "kx::misc::anim::CPathObject", "kx::misc::anim::ClipObjectBase", "game::ScreenModeInfo" },
})
local classNames, functions, methods, tally, faults = caller.classNames, caller.functions, caller.methods,
  caller.tally, caller.faults
local drain = caller.drain
local function run(seed) caller.run(seed, callsPerSeed) end

test("the declarations give the classes and functions to call", function()
  expect_true(#classNames > 50, #classNames .. " classes found")
  expect_true(#functions > 50, #functions .. " functions found")
  expect_true(methods["kx.gui.CWidget"] and methods["kx.gui.CWidget"].AddWidget ~= nil, "inherited methods")
end)

test("typed random calls with hostile arguments never crash", function()
  local here = kx.misc.GetCurrentDirectory().c_str()
  kx.misc.SetCurrentDirectory(__kxtest_scratch)
  for seed = firstSeed, firstSeed + seeds - 1 do
    -- Said before the seed runs: a crash names the seed that made it.
    io.stderr:write("typed_random: seed " .. seed .. "\n")
    local ok, problem = pcall(run, seed)
    if not ok then error("seed " .. seed .. ": " .. tostring(problem), 0) end
  end
  kx.misc.SetCurrentDirectory(here)
  drain("the end")
  if os.getenv("KX_FUZZ_VERBOSE") then
    io.stderr:write(string.format("typed_random: %d classes, %d functions; %d calls returned, %d raised, %d reports, " ..
      "%d debug steps\n", #classNames, #functions, tally.returned, tally.raised, tally.reports, tally.debug))
  end
  -- Most calls reach the engine: a declaration walk that found nothing callable would make this suite empty.
  expect_true(tally.returned > tally.raised / 4, "calls that returned: " .. tally.returned)
  expect_eq(faults.count or 0, 0, "reports of binding faults (the first: " .. table.concat(faults, " | ") .. ")")
end)
