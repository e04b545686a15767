-- 100,000 calls of kx.core's functions, methods and constructors with random arguments of random types
-- (fixed seed): every failure is a report or a Lua error, never a crash (run under the sanitizers too).
-- Objects that calls hand out join the pool, so removed timers and dropped groups are used again.

local core = kx.core
local app = core.g_Application

local rng = random_picker

local methods = {
  ["kx.core.CApplication"] = { "Load", "SetMainWindow", "GetMainWindow", "GetTopWindow", "ChangeScreenMode",
    "GetAppDataFolder", "Shutdown", "Stop", "GetSettings", "GetResourceDeclarations", "GetTimeManager",
    "GetRenderer", "GetTextureManager", "GetFontManager", "GetAudioManager", "GetWidgetManager", "GetDebugLevel",
    "SetDebugLevel" },
  ["kx.core.CTextureManager"] = { "GetItem", "GetItemId", "PreloadSurfacesByPrefix", "StopSurfacesPreloading",
    "UnloadAllOnDemandSurfaces" },
  ["kx.core.CFontManager"] = { "GetItem", "GetItemId" },
  ["kx.core.CAudioManager"] = { "IsAudioAvailable", "PauseAll", "Pause", "GetGlobalVolume", "SetGlobalVolume",
    "SetVolume", "GetVolume", "GetMaxVolume", "GetPosition", "SetPosition", "GetPriority", "GetRepeatCount",
    "GetBalance", "GetSpeed", "GetLength", "Play", "StopAll", "Stop", "IsSound", "SetGroupVolume",
    "GetGroupVolume", "StopGroup", "UnloadAllOnDemandSounds" },
  ["kx.core.CSettingsGroup"] = { "GetId", "AddChild", "RemoveChild", "EnumChildren", "GetFirstChild",
    "GetFirstChildRef", "GetChild", "GetChildRef", "GetChildByAttribute", "GetChildByAttributeRef", "GetNamedChild",
    "GetNamedChildRef", "GetNextSibling", "GetNextSiblingRef", "AddValue", "IsValue", "GetValue", "EnumAttributes",
    "GetAttribute", "CopyTo" },
  ["kx.core.SettingsGroupPtrT"] = { "get" },
  ["kx.core.CTimer"] = { "SetK", "GetK", "GetTime", "SetTime", "GetFrameDelta", "Pause", "IsPaused", "Destroy" },
  ["kx.core.CGroupTimer"] = { "GetId", "AttachTimer", "AttachGroupTimer", "GetChildGroupTimer", "SetK", "GetK",
    "GetTime", "SetTime", "GetFrameDelta", "Pause", "IsPaused", "Destroy" },
  ["kx.core.CTimerWrapper"] = { "Get" },
  ["kx.core.CGroupTimerWrapper"] = { "Get" },
  ["kx.core.CTimeManager"] = { "Pause", "GetTime", "GetAppTime", "AttachTimer", "AttachGroupTimer", "GetTimer",
    "RemoveTimer", "RemoveGroupTimer" },
}
-- The settings class offers its own rows and every group row.
methods["kx.core.CSettings"] = { "LoadXml", "LoadXmlDirect" }
for _, name in ipairs(methods["kx.core.CSettingsGroup"]) do table.insert(methods["kx.core.CSettings"], name) end
local classes = { "CApplication", "CTextureManager", "CFontManager", "CAudioManager", "CSettingsGroup",
  "SettingsGroupPtrT", "CSettings", "CTimer", "CGroupTimer", "CTimerWrapper", "CGroupTimerWrapper", "CTimeManager" }

test("random calls never crash and the area stays usable", function()
  local pick = rng(20261214)
  local tm = app.GetTimeManager()
  local pool
  local function refill()
    pool = {
      app, tm, app.GetAudioManager(), app.GetTextureManager(), app.GetFontManager(),
      core.CSettings(), core.CSettingsGroup("a"), core.CSettingsGroup("b"),
      core.SettingsGroupPtrT(core.CSettingsGroup("p")), tm.AttachTimer(nil), tm.AttachGroupTimer("r", nil),
      core.CTimerWrapper(tm.AttachTimer(nil)), core.CGroupTimerWrapper(tm.AttachGroupTimer("", nil)),
      kx.StringA88("a"), kx.StringA24("r"), std.string("v"), std.wstring("w"),
    }
  end
  refill()
  local values = { 0, 1, 2, -1, 2.5, -0.5, 200, 4294967295, 1e12, -1e12, 0 / 0, math.huge, true, false, nil, "",
                   "a", "r", "b", "p", "a\0b", string.rep("z", 300), {}, print }
  local function arg()
    if pick(2) == 1 then return pool[pick(#pool)] end
    return values[pick(#values + 1)]
  end
  local calls, round = 0, 0
  while calls < 100000 do
    round = round + 1
    if round % 200 == 0 then
      refill()
      collectgarbage("collect")
    end
    local receiver = pool[pick(#pool)]
    local a, b, c, d, e, f = arg(), arg(), arg(), arg(), arg(), arg()
    -- Mostly the short argument lists that most rows take.
    local argc = pick(5) == 1 and pick(7) - 1 or pick(4) - 1
    local ok, result = pcall(function()
      local fn
      if pick(10) == 1 then
        fn = core[classes[pick(#classes)]]
      else
        local names = methods[__get_type(receiver)]
        if not names then return end
        local name = names[pick(#names)]
        -- The application's own settings grow with every copy into them; they are left to the other suites.
        if name == "GetSettings" then return end
        fn = receiver[name]
      end
      calls = calls + 1
      if argc == 0 then return fn() elseif argc == 1 then return fn(a) elseif argc == 2 then return fn(a, b)
      elseif argc == 3 then return fn(a, b, c) elseif argc == 4 then return fn(a, b, c, d)
      elseif argc == 5 then return fn(a, b, c, d, e) else return fn(a, b, c, d, e, f) end
    end)
    take_reports()
    if ok and type(result) == "userdata" then
      pool[#pool < 60 and #pool + 1 or pick(#pool)] = result
    end
  end
  -- Still whole: the manager hands out timers, trees build and read.
  collectgarbage("collect")
  local timer = core.CTimerWrapper(tm.AttachTimer(nil)).Get()
  timer.SetK(3)
  expect_eq(timer.GetK(), 3)
  local root = core.CSettings()
  root.AddChild(core.CSettingsGroup("leaf"), "")
  expect_eq(root.GetFirstChild().GetId().c_str(), "leaf")
end)
