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

-- Profiles whose names differ only after a zero byte, and a profile's other wide texts with zero bytes in them.
kept.profiles = { "Z\0a", "Z\0b", "Z" }

function kept.giveProfiles(manager)
  local made = {}
  for i, name in ipairs(kept.profiles) do made[i] = manager.CreateProfile(name, false) end
  made[3].SetStep("garden\0x")
  made[3].SetGameGUID("g\0u")
  made[2].SetName("Y\0b")
  return made
end

function kept.expectProfiles(manager)
  expect_eq(manager.EnumProfiles(), 4)
  expect_eq(tostring(manager.GetProfile("Z\0a").GetName()), "Z\0a")
  expect_eq(tostring(manager.GetProfile("Y\0b").GetName()), "Y\0b")
  expect_eq(manager.GetProfile("Z\0b"), nil)
  local z = manager.GetProfile("Z")
  expect_eq(tostring(z.GetName()), "Z")
  expect_eq(tostring(z.GetStep()), "garden\0x")
  expect_eq(tostring(z.GetGameGUID()), "g\0u")
end

return kept
