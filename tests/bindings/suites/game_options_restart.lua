-- The second start on the saves folder that "game_options" left: the profile and its options come back.

test("after a restart the saved profile is current with its volumes, difficulty and screen mode", function()
  local p = game.g_ProfileManager.Instance().GetCurrentProfile()
  expect_eq(tostring(p.GetName()), "Opt")
  local options = game.g_GameOptions.Instance()
  expect_eq(options.GetMusicVolume(), 0.25)
  expect_eq(options.GetSoundVolume(), 0.5)
  expect_eq(options.GetVoiceVolume(), 0.75)
  expect_eq(options.GetDificultyLevel(), game.CGameOptions.DificultyLevelHard)
  expect_true(options.GetFullScreenMode())
  expect_false(options.GetProportionsMode())
end)
