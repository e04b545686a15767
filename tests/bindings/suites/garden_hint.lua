-- The sample garden's hint in every kind of state of its progress: the level started from the sample's own files
-- (samples/demo is this suite's game) by its own rules, with the profile's variables as a player's saves leave them,
-- and the Hint button's call made. The hint rings what is truly next: a thing the player can reach, else the step
-- toward the things out of sight (the key, then the locked chest for the gem; the door for the shed's candle), and
-- in the shed its candle, then the close-up's close.

local app = kx.core.g_Application
app.GetSettings().LoadXml("properties/gui.xml")
app.GetSettings().LoadXml("properties/guitemplates.xml")
local windows = app.GetSettings().GetChild("GUI", false)
local templates = app.GetSettings().GetChild("GUITemplates", false)

local levelLua = kx.lua.CLua("qe_level", false)
__QEBindGame(levelLua)
local data = qe.g_QuestData.Instance()
data.Load()
local profiles = game.g_ProfileManager.Instance()
profiles.CreateProfile("Ann", true)

-- The bits of "garden_found", in the order of the rules' list of things to find.
local bit = { coin = 1, cup = 2, feather = 4, apple = 8, bell = 16, book = 32, shell = 64, leaf = 128, gem = 256,
  candle = 512 }
local garden = 255 -- every thing of the garden itself, neither the chest's gem nor the shed's candle

-- The level resumed in the state given, and the Hint button pressed: what the hint rings.
local function HintIn(state)
  local profile = profiles.GetCurrentProfile()
  profile.SetVariableValue("garden_state", 1)
  profile.SetVariableValue("garden_found", state.found)
  profile.SetVariableValue("garden_key", state.key)
  profile.SetVariableValue("garden_closeup", state.shed and 1 or 0)
  profile.SetVariableValue("garden_hint_wait", 0)
  local window = kx.gui.CWindow()
  window.Load(windows.GetChildByAttribute("window", "id", "quest_window", false), templates)
  app.SetMainWindow(window)
  qe.g_LuaThreadManager.Instance().SetLua(levelLua)
  -- As the game opens a level: the scene in the window's scene widget, an empty inventory, the rules' start, then the
  -- level's and the scene's scripts.
  local level = data.CreateLevel("garden")
  local scene = level.GetSceneById("garden")
  __cast(window.GetWidget("scene", true).get(), qe.CSceneWidget).SetScene(scene)
  __cast(window.GetWidget("inventory", true).get(), qe.CObjectsBoxWidget).SetObjectsBox(qe.CObjectsBox())
  expect_eq(qe.StartLevel(levelLua, window, level, "garden", app.GetSettings(), "", "", "", false), 1)
  level.RunLevelScript()
  scene.RunSceneScript()
  -- The level's state tells through the log, at a level written at once.
  expect_true(levelLua.Run(std.string([[
    Garden.UseHint()
    kx.diag.LogA("test", kx.diag.LogWarning, "hinted " .. tostring(Garden.hinted))
    Garden.HideHint()
  ]])), "the hint's call")
  local last
  for id in string.gmatch(read_file(__kxtest_log) or "", "hinted ([%w_]+)") do last = id end
  return last
end

test("the hint rings the way on in each state of the garden's progress", function()
  local rows = {
    { "a new game", { found = 0, key = 0 }, "coin" },
    { "things left in the garden, the key taken", { found = garden - bit.coin, key = 1 }, "coin" },
    { "the garden's things found, the key in the grass", { found = garden, key = 0 }, "key" },
    { "... and the candle too", { found = garden + bit.candle, key = 0 }, "key" },
    { "the key taken, the chest still locked", { found = garden, key = 1 }, "chest_closed" },
    { "the candle found, the key taken, the chest still locked", { found = garden + bit.candle, key = 1 },
      "chest_closed" },
    { "the chest open, its gem there", { found = garden + bit.candle, key = 2 }, "gem" },
    { "the gem found, the candle still in the shed", { found = garden + bit.gem, key = 2 }, "door_picture" },
    { "in the shed, its candle there", { found = 0, key = 0, shed = true }, "candle" },
    { "in the shed, its candle found, the garden's things left", { found = bit.candle, key = 0, shed = true },
      "closeup_close" },
    { "in the shed, its candle found, the chest locked", { found = garden + bit.candle, key = 1, shed = true },
      "closeup_close" },
  }
  local wrong = {}
  for _, row in ipairs(rows) do
    local hinted = HintIn(row[2])
    if hinted ~= row[3] then wrong[#wrong + 1] = row[1] .. ": " .. tostring(hinted) .. ", not " .. row[3] end
  end
  expect_eq(table.concat(wrong, "; "), "")
end)
