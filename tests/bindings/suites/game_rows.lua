-- Rows of the game tables whose parameters are the engine's own string types, and rows whose results follow
-- the engine's declarations: each called with every kind of value a script holds for them and with a wrong one.

-- The level part of the game tables, on this state.
__QEBindGame(kx.lua.CLua.GetLua("main"))

-- Runs fn and expects no report.
function expect_quiet(what, fn)
  take_reports()
  fn()
  local got = take_reports()
  expect_eq(got[1], nil, what)
end

test("background sounds and track groups take names as any string", function()
  local sounds = game.g_BackgroundSounds.Instance()
  sounds.Init()
  for i, kind in ipairs(string_kinds("rain")) do
    expect_eq(sounds.InsertSound(kind[2], 0, 1, 2, false), i - 1, "InsertSound with a " .. kind[1])
    expect_quiet("AddSceneInfoToSound with a " .. kind[1], function() sounds.AddSceneInfoToSound(i - 1, kind[2], 0.5) end)
    expect_quiet("UpdateSoundsVolume with a " .. kind[1], function() sounds.UpdateSoundsVolume(kind[2]) end)
    expect_quiet("Stop with a " .. kind[1], function() sounds.Stop(kind[2]) end)
  end
  local B = "game.CBackgroundSounds."
  expect_refused(B .. "InsertSound", "InsertSound(std::string const&, float, float, float, bool)",
    function() return sounds.InsertSound(7, 0, 1, 2, false) end)
  expect_refused(B .. "AddSceneInfoToSound", "AddSceneInfoToSound(int, std::string const&, float)",
    function() return sounds.AddSceneInfoToSound(0, {}, 1) end)
  expect_refused(B .. "Stop", "Stop(std::string const&)", function() return sounds.Stop(kx.graphics.Color(1)) end)
  expect_refused(B .. "UpdateSoundsVolume", "UpdateSoundsVolume(std::string)",
    function() return sounds.UpdateSoundsVolume(true) end)
  sounds.Init()

  local tracks = game.g_TrackManager.Instance()
  for _, kind in ipairs(string_kinds("no such group")) do
    expect_quiet("SetActiveGroup with a " .. kind[1], function() tracks.SetActiveGroup(kind[2]) end)
    expect_quiet("ReplayGroup with a " .. kind[1], function() tracks.ReplayGroup(kind[2]) end)
  end
  expect_refused("game.CTrackManager.SetActiveGroup", "SetActiveGroup(kx::String<char, 88>)",
    function() return tracks.SetActiveGroup(1) end)
  expect_refused("game.CTrackManager.ReplayGroup", "ReplayGroup(kx::String<char, 88>)",
    function() return tracks.ReplayGroup({}) end)
end)

test("a profile without a guid names the file .sav in the saves folder", function()
  local folder = tostring(game.g_ProfileManager.Instance().GetSavesFolder())
  local p = game.CProfile()
  expect_eq(tostring(p.GetGUID()), "")
  expect_eq(tostring(p.GetSaveFileName()), folder .. "/.sav")
  p.SetSaveGameType(1)
  expect_eq(tostring(p.GetSaveFileName()), folder .. "/_bonus.sav")
end)

test("without a records_window group the placeholders are named Player; the last position needs a table to change", function()
  local records = game.g_RecordTable.Instance()
  records.Clear()
  local it, names = records.GetRecords(), {}
  while not it.IsEnd() do
    names[#names + 1] = tostring(it.Get().Name)
    it.Next()
  end
  expect_eq(#names, 10)
  expect_eq(names[1], "Player")
  expect_eq(names[10], "Player")
  expect_eq(records.GetLastRecordPos(), -1)
  expect_rows({
    { function() return __const(records).GetLastRecordPos() end,
      error = "Can't match method to call 'game.CRecordTable.GetLastRecordPos const'" },
  })
end)
