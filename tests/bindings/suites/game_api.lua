-- The game API as the main state sees it: its tree and what __QEBindGame gives another state, profiles and their
-- saves, achievement statistics, the record table and its iterator, the options' screen mode, and the game's
-- parameter kinds. The harness opens the player's data in a saves folder of this suite's own.

local pm = game.g_ProfileManager.Instance()
local records = game.g_RecordTable.Instance()

local function bxor(a, b)
  local r, bit = 0, 1
  while a > 0 or b > 0 do
    local x, y = a % 2, b % 2
    if x ~= y then r = r + bit end
    a, b, bit = (a - x) / 2, (b - y) / 2, bit * 2
  end
  return r
end

-- The engine's file checksum, written out independently: reflected CRC-32 (0xEDB88320) from a zero register,
-- no final inversion, read as a signed 32-bit number.
local function file_checksum(bytes)
  local lookup = {}
  for i = 0, 255 do
    local c = i
    for _ = 1, 8 do
      local low = c % 2
      c = (c - low) / 2
      if low == 1 then c = bxor(c, 0xEDB88320) end
    end
    lookup[i] = c
  end
  local c = 0
  for i = 1, #bytes do
    local low = c % 256
    c = bxor((c - low) / 256, lookup[bxor(low, bytes:byte(i))])
  end
  return c >= 2 ^ 31 and c - 2 ^ 32 or c
end

-- "name:score" of every entry, best first.
local function walk()
  local out, it = {}, records.GetRecords()
  while not it.IsEnd() do
    local entry = it.Get()
    out[#out + 1] = tostring(entry.Name) .. ":" .. entry.Score
    it.Next()
  end
  return out
end

local function player(name, gameGuid)
  local p = pm.CreateProfile(name, false)
  p.SetGameGUID(gameGuid)
  return p
end

test("before its first Clear the record table is empty and places nothing", function()
  expect_true(records.GetRecords().IsEnd())
  expect_eq(records.AddRecord(player("Early", "early"), 100), -1)
  expect_eq(records.GetLastRecordPos(), -1)
end)

test("the main state holds the shared part, the options and the records, not what levels get", function()
  expect_rows({
    { "type(__QEBindGame)", "function" }, { "type(game.g_ProfileManager.Instance)", "function" },
    { "type(game.g_TrackManager.Instance)", "function" }, { "type(game.g_GameOptions.Instance)", "function" },
    { "type(game.g_RecordTable.Instance)", "function" }, { "type(game.CRecordTable.RecordsIteratorT)", "table" },
    { "type(game.CharToInt)", "function" }, { "type(game.misc.CreateGUIDString)", "function" },
    { "type(game.misc.CalcTextDrawRect)", "function" }, { "type(game.misc.ReplaceTextInClipW)", "function" },
    { "type(game.IsValidProfileName)", "function" }, { "type(game.CGameQuest)", "table" },
    { "game.CGameOptions.DificultyLevelNoirmal", 0 }, { "game.CGameOptions.DificultyLevelHard", 1 },
    { "game.CApp.StateNormal + game.CApp.StateRecord + game.CApp.StatePlayback", 3 },
    { "game.CProfile.SaveGameTypeBonus", 1 }, { "game.CProfile.GameStepTypeComics", 1 },
    { "game.CProfile.LevelStateTypeFinished", 2 },
    { "game.CBackgroundSounds", nil }, { "game.g_BackgroundSounds", nil }, { "game.MyStringFormatW", nil },
    { "game.SetDificultyLevel", nil }, { "game.misc.RenderBorderedClip", nil },
  })
end)

test("__QEBindGame gives another state the shared part, the level functions and the difficulty constants", function()
  local other = kx.lua.CLua("game_api_other", false)
  local holds = function(check) return other.Run(std.string("assert(" .. check .. ")")) end
  expect_false(holds("game"), "a state before __QEBindGame has game")
  __QEBindGame(other)
  local checks = {
    "game.CGameOptions.DificultyLevelHard == 1", "game.CGameOptions.DificultyLevelNoirmal == 0",
    "game.CRecordTable == nil", "game.g_RecordTable == nil", "game.g_GameOptions == nil", "game.CharToInt == nil",
    "game.misc.CreateGUIDString == nil", "__QEBindGame == nil",
    "type(game.g_ProfileManager.Instance) == 'function'", "type(game.MyStringFormatW) == 'function'",
    "type(game.misc.RenderBorderedClip) == 'function'", "type(game.misc.ReplaceTextInClipW) == 'function'",
    "game.g_BackgroundSounds.Instance().InsertSound('x', 0, 1, 2, false) >= 0",
    "game.GetDificultyLevel() == game.CGameOptions.DificultyLevelNoirmal",
  }
  for _, check in ipairs(checks) do expect_true(holds(check), check) end
end)

test("a new profile has no step yet and a hexadecimal guid, and is current when asked", function()
  pm.Clear()
  local p = pm.CreateProfile("Ann", true)
  expect_eq(p.GetStepType(), -1)
  expect_eq(tostring(p.GetStep()), "")
  local guid = tostring(p.GetGUID())
  expect_true(guid:match("^[0-9a-f]+$") and #guid == 32, "guid " .. guid)
  expect_eq(tostring(pm.GetCurrentProfile().GetName()), "Ann")
  expect_eq(pm.EnumProfiles(), 1)
  local detached = game.CProfile()
  expect_eq(tostring(detached.GetGUID()), "")
  expect_eq(pm.EnumProfiles(), 1)
end)

test("Save writes saves.xml and saves.xml.crc with the file's checksum, both the owner's only", function()
  pm.Clear()
  pm.CreateProfile("Ann <&>", true).SetVariableValue("door", 3)
  expect_true(pm.Save())
  local folder = tostring(pm.GetSavesFolder())
  local xml = read_file(folder .. "/saves.xml")
  expect_true(xml and xml:find('name="Ann &lt;&amp;&gt;"', 1, true), "the name in saves.xml")
  expect_eq(tonumber(read_file(folder .. "/saves.xml.crc")), file_checksum(xml))
  for _, file in ipairs({ "saves.xml", "saves.xml.crc" }) do
    expect_eq(lfs.attributes(folder .. "/" .. file, "permissions"), "rw-------", file)
  end
end)

test("a variable name that is not UTF-8 is said once, at the line that gives it, and saved with its bytes", function()
  pm.Clear()
  local ann = pm.CreateProfile("Ann", true)
  local before = #(read_file(__kxtest_log) or "")
  for _ = 1, 3 do ann.SetVariableValue("cr\232me", 4) end
  expect_true(pm.Save())
  local said = (read_file(__kxtest_log) or ""):sub(before + 1)
  local _, count = said:gsub('SetVariableValue: "cr\239\191\189me" is not UTF%-8', "")
  expect_eq(count, 1, said)
  expect_true(said:find("game_api.lua:", 1, true), said)
  local xml = read_file(tostring(pm.GetSavesFolder()) .. "/saves.xml")
  expect_true(xml:find('name="cr\239\191\189me" name_bytes="6372e86d65"', 1, true), xml)
  expect_eq(ann.GetVariableValue("cr\232me"), 4)
end)

test("a number picks the index forms, a text the name forms; GetProfile gives a const profile", function()
  pm.Clear()
  pm.CreateProfile("A", false)
  pm.CreateProfile("B", false)
  local current = function() return tostring(pm.GetCurrentProfile().GetName()) end
  pm.SetCurrentProfile(1)
  expect_eq(current(), "B")
  pm.SetCurrentProfile(2)
  expect_eq(current(), "B")
  pm.SetCurrentProfile("nobody")
  expect_eq(current(), "A")
  pm.SetCurrentProfile("B")
  expect_eq(current(), "B")
  local b = pm.GetProfile(1)
  expect_eq(__get_typeex(b), "game.CProfile const")
  expect_eq(tostring(b.GetName()), "B")
  expect_rows({
    { "tostring(game.g_ProfileManager.Instance().GetProfile('A').GetName())", "A" },
    { "game.g_ProfileManager.Instance().GetProfile('zz')", nil },
    { "game.g_ProfileManager.Instance().GetProfile(2)", nil },
    { "game.g_ProfileManager.Instance().GetProfile(-1)", nil }, -- 4294967295
    { function() return b.SetName("x") end, error = "Can't match method to call 'game.CProfile.SetName const'" },
  })
  pm.GetCurrentProfile().SetName("Bea")
  expect_eq(tostring(b.GetName()), "Bea")
  pm.Rename("Bea", "Bo")
  expect_eq(tostring(b.GetName()), "Bo")
end)

test("a deleted or cleared profile a script still holds stays usable and is no longer the manager's", function()
  pm.Clear()
  local p = pm.CreateProfile("Gone", true)
  local stats, name = p.GetAchievementsStats(), p.GetName()
  pm.DeleteProfile("Gone")
  expect_eq(pm.GetCurrentProfile(), nil)
  expect_eq(pm.EnumProfiles(), 0)
  p.SetPointsCount(3)
  stats.GameTime = 5
  expect_eq(p.GetPointsCount() + p.GetAchievementsStats().GameTime, 8)
  expect_eq(tostring(name), "Gone")
  local q = pm.CreateProfile("Q", true)
  pm.Clear()
  collectgarbage("collect")
  expect_eq(q.GetPointsCount(), 0)
  expect_eq(tostring(q.GetName()), "Q")
  expect_eq(pm.GetCurrentProfile(), nil)
end)

test("the bonus save game has its own step; counters are shared; other types are refused", function()
  local p = game.CProfile()
  p.SetStep("garden")
  p.SetStepType(game.CProfile.GameStepTypeLevel)
  p.SetPointsCount(4)
  p.SetSaveGameType(game.CProfile.SaveGameTypeBonus)
  expect_eq(tostring(p.GetStep()), "")
  expect_eq(p.GetStepType(), -1)
  expect_eq(p.GetPointsCount(), 4)
  p.SetSaveGameType(game.CProfile.SaveGameTypeBase)
  expect_eq(tostring(p.GetStep()), "garden")
  expect_rows({
    { function() return p.SetSaveGameType(2) end, error = "SetSaveGameType: the save game type is" },
    { function() return p.SetSaveGameType("1") end,
      error = "Can't match method to call 'game.CProfile.SetSaveGameType', candidates are:\n" ..
        "SetSaveGameType(enum game::CProfile::SaveGameType)\n" },
  })
  expect_eq(p.GetSaveGameType(), game.CProfile.SaveGameTypeBase)
end)

test("variables, available steps, level sets and save-file checksums", function()
  local p = game.CProfile()
  expect_eq(p.GetVariableValue("door"), 0)
  p.SetVariableValue("door", 5)
  p.SetVariableValue("door", 7)
  expect_eq(p.GetVariableValue("door"), 7)
  p.SetComicsStepAvailable("intro")
  expect_true(p.IsComicsStepAvailable("intro"))
  expect_false(p.IsLevelStepAvailable("intro"))
  local stats = p.GetAchievementsStats()
  stats.AddEasyLevel("l1")
  stats.AddEasyLevel("l1")
  stats.AddHardLevel("l2")
  expect_eq(stats.EnumEasyLevels() * 10 + stats.EnumHardLevels(), 11)
  -- A profile without a guid names no save file: the checksum of nothing is -1 on both sides.
  p.UpdateSaveFileCRC()
  expect_true(p.CheckSaveFileCRC())
end)

test("values that refer into a script-made profile keep it alive", function()
  local stats, name = game.CProfile().GetAchievementsStats(), nil
  do
    local p = game.CProfile()
    p.SetName("Lea")
    name = p.GetName()
  end
  collectgarbage("collect")
  stats.GameTime = 9
  expect_eq(stats.GameTime, 9)
  expect_eq(tostring(name), "Lea")
end)

test("achievement counters: numbers truncate, a boolean is 1, anything else is refused", function()
  local stats = game.CProfile().GetAchievementsStats()
  local cases = { { 3.7, 3 }, { -3.7, -3 }, { true, 1 } }
  for _, c in ipairs(cases) do
    stats.HogTime = c[1]
    expect_eq(stats.HogTime, c[2], tostring(c[1]))
  end
  for _, bad in pairs({ digits = "4", table = {} }) do
    expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
      function() stats.HogTime = bad end)
  end
  expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
    function() stats.HogTime = nil end)
  expect_eq(stats.HogTime, 1)
  stats.RightClicksInSuccess, stats.HogObjectsFoundInSuccess, stats.GameTime = 1, 2, 3
  expect_eq(stats.RightClicksInSuccess + stats.HogObjectsFoundInSuccess + stats.GameTime, 6)
end)

test("parameter kinds: int, bool, char and the argument count", function()
  local p = game.CProfile()
  local int_cases = { { 2.9, 2 }, { -2.9, -2 }, { true, 1 } }
  for _, c in ipairs(int_cases) do
    p.SetHintsCount(c[1])
    expect_eq(p.GetHintsCount(), c[2], tostring(c[1]))
  end
  local bool_cases = { { 0.5, false }, { 2, true }, { false, false } }
  for _, c in ipairs(bool_cases) do
    pm.SetCorruptFlag(c[1])
    expect_eq(pm.GetCorruptFlag(), c[2], tostring(c[1]))
  end
  expect_rows({
    { "game.CharToInt('A')", 65 }, { "game.CharToInt('\\200')", -56 },
    { "game.CharToInt('AB')", error = "Can't match function to call game.CharToInt" },
    { "game.CharToInt('')", error = "Can't match function to call game.CharToInt" },
    { "game.CharToInt(65)", error = "Can't match function to call game.CharToInt" },
    { function() return p.SetHintsCount("3") end, error = "Can't match method" },
    { function() return p.GetHintsCount(nil) end, error = "Can't match method" },
    { function() return p.SetHintsCount() end, error = "Can't match method" },
  })
end)

test("new GUID texts are lower-case hexadecimal, 32 characters, and differ", function()
  local seen = {}
  for _ = 1, 20 do
    local guid = tostring(game.misc.CreateGUIDString())
    expect_true(guid:match("^[0-9a-f]+$") and #guid == 32, "guid " .. guid)
    expect_eq(seen[guid], nil, "a repeated guid")
    seen[guid] = true
  end
end)

test("the record table places by score and game guid and walks its ten entries best first", function()
  pm.Clear()
  records.Clear()
  expect_eq(records.GetLastRecordPos(), -1)
  local ann, bob = player("Ann", "g1"), player("Bob", "g2")
  expect_eq(records.AddRecord(ann, 0), -1)
  expect_eq(records.AddRecord(ann, 5), 1)
  expect_eq(records.AddRecord(bob, 5), 2)
  expect_eq(records.AddRecord(bob, 12), 1)
  expect_eq(records.AddRecord(ann, 4), 3) -- a lower score of the same game is an entry of its own
  local entries = walk()
  expect_eq(#entries, 10)
  expect_eq(table.concat(entries, " ", 1, 4), "Bob:12 Ann:5 Ann:4 Player:0")
  expect_eq(records.GetLastRecordPos(), 3)
  for i = 1, 11 do records.AddRecord(player("P" .. i, "p" .. i), 100 + i) end
  entries = walk()
  expect_eq(#entries, 10)
  expect_eq(entries[1], "P11:111")
  expect_eq(entries[10], "P2:102")
  records.Save()
  expect_eq(#walk(), 10)
end)

test("entries change in place through a non-const iterator, and refuse it through a const one", function()
  records.Clear()
  local it = records.GetRecords()
  local entry = it.Get()
  entry.Score = 42.9
  local name = entry.Name
  name.append("Zed")
  expect_eq(walk()[1], "PlayerZed:42")
  expect_eq(tostring(it.Get().Name), "PlayerZed") -- two reads, one field
  entry.Name = std.wstring("Kim")
  expect_eq(tostring(name), "Kim")
  expect_report("MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n",
    function() entry.Score = "7" end)
  expect_eq(entry.Score, 42)
  local frozen = __const(records.GetRecords())
  local seen = frozen.Get()
  expect_report("MetaOperatorNewIndex: can't assign a value to a member 'Score' of a const object.\n",
    function() seen.Score = 1 end)
  expect_eq(seen.Score, 42)
end)

test("an iterator kept across a change of the table stands at its end; kept entries stay readable", function()
  records.Clear()
  local it = records.GetRecords()
  it.Next()
  local entry, name = it.Get(), it.Get().Name
  records.AddRecord(player("New", "n"), 50)
  expect_true(it.IsEnd())
  expect_report("Get: the iterator is at the end of its list.\n", function() return it.Get() end)
  it.Next()
  expect_true(it.IsEnd())
  for i = 1, 12 do records.AddRecord(player("X" .. i, "x" .. i), 60 + i) end
  records.Clear()
  collectgarbage("collect")
  expect_eq(type(entry.Score), "number")
  expect_eq(type(tostring(name)), "string")
end)

test("the screen mode record has no script class: both of its methods report so", function()
  local options = game.g_GameOptions.Instance()
  expect_rows({
    { function() return options.GetScreenMode() end, error = "CreateCustomLuaVariable<ByVal> can't find GenericClass for " },
    { function() return options.SetScreenMode(1) end,
      error = "ParameterMatcherForClasses::MatchParam: panic - can't find generic class for '" },
    { function() return options.SetScreenMode() end, error = "Can't match method to call 'game.CGameOptions.SetScreenMode'" },
    { function() return __const(options).GetFullScreenMode() end, error = "Can't match method" },
    { function() return __const(options).GetDificultyLevel() end, options.GetDificultyLevel() },
  })
end)

-- Last: it changes the main state's own tree.
test("__QEBindGame on the main state adds the level part and keeps the options' methods", function()
  __QEBindGame(kx.lua.CLua.GetLua("main"))
  expect_eq(type(game.g_BackgroundSounds.Instance), "function")
  local options = game.g_GameOptions.Instance()
  options.SetBrightness(0.5)
  expect_eq(options.GetBrightness(), 0.5)
  expect_eq(game.CGameOptions.DificultyLevelHard, 1)
end)
