-- What the suites "game_names" and "game_names_restart" give a profile and find in it again: names and ids that differ
-- only after a zero byte, or that hold control bytes. Each is a variable (its place in the list its value), a comics
-- step and an easy level; "a\0b" is a level step too and "a\0c" a hard level.
local kept = { names = { "a\0b", "a\0c", "a", "\0", "\0\0", "tab\tline\n", "bell\7" } }

-- Gives them all; each call at one line of this file, so that each call's report is said once.
function kept.give(profile)
  local stats = profile.GetAchievementsStats()
  for i, name in ipairs(kept.names) do
    profile.SetVariableValue(name, i)
    profile.SetComicsStepAvailable(name)
    stats.AddEasyLevel(name)
  end
  profile.SetLevelStepAvailable("a\0b")
  stats.AddHardLevel("a\0c")
end

-- Every one apart from the others, and nothing under the texts they would have been cut to.
function kept.expect(profile)
  for i, name in ipairs(kept.names) do
    expect_eq(profile.GetVariableValue(name), i, ("%q"):format(name))
    expect_true(profile.IsComicsStepAvailable(name), ("%q"):format(name))
  end
  expect_true(profile.IsLevelStepAvailable("a\0b"))
  expect_false(profile.IsLevelStepAvailable("a"))
  expect_false(profile.IsLevelStepAvailable("a\0"))
  expect_eq(profile.GetVariableValue("a\0"), 0)
  expect_eq(profile.GetAchievementsStats().EnumEasyLevels(), #kept.names)
  expect_eq(profile.GetAchievementsStats().EnumHardLevels(), 1)
end

return kept
