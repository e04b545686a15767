-- The second start on the saves folder that "game_names" left: every name and id comes back with all its bytes.

local here = debug.getinfo(1, "S").source:gsub("^@", ""):gsub("[^/]*$", "")
local kept = dofile(here .. "../kept_names.lua")

test("after a restart each name reads back its own value, and each step and level id is there", function()
  local ann = game.g_ProfileManager.Instance().GetCurrentProfile()
  expect_eq(tostring(ann.GetName()), "Ann")
  kept.expect(ann)
end)

test("after a restart the three profiles, the step, the guid and the name come back whole", function()
  kept.expectProfiles(game.g_ProfileManager.Instance())
end)
