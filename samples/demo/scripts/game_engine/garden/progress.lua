-- Progress in the profile: what was found, the key, the shed, the time and the hints, saved at every change and
-- read back when the level resumes. The helpers the other parts use are in the table this file returns.

local common = require("scripts.game_engine.garden.common")
local places = require("scripts.game_engine.garden.places")
local Log, Now, Profile = common.Log, common.Now, common.Profile
local EncodePlaces, ChoosePlaces = places.EncodePlaces, places.ChoosePlaces

-- The things to find, in the order of the list (each object's "hint" is the number of its name).
Garden.targets = { "coin", "cup", "feather", "apple", "bell", "book", "shell", "leaf", "gem", "candle" }
Garden.hintRecharge = 30000

local function Bit(id)
  for i, name in ipairs(Garden.targets) do
    if name == id then return 2 ^ (i - 1), i end
  end
end

local function IsFound(id)
  local bit = Bit(id)
  return bit ~= nil and math.floor(Garden.found / bit) % 2 == 1
end

local function CountFound()
  local n = 0
  for _, id in ipairs(Garden.targets) do
    if IsFound(id) then n = n + 1 end
  end
  return n
end

function Garden.Elapsed()
  return Garden.elapsed + math.floor((Now() - Garden.since) / 1000)
end

function Garden.HintWait()
  return math.max(0, Garden.hintReadyAt - Now())
end

function Garden.Save(why)
  local profile = Profile()
  if not profile then return false end
  profile.SetVariableValue("garden_found", Garden.found)
  profile.SetVariableValue("garden_key", Garden.key)
  profile.SetVariableValue("garden_closeup", Garden.closeup and 1 or 0)
  profile.SetVariableValue("garden_elapsed", Garden.Elapsed())
  profile.SetVariableValue("garden_hint_wait", Garden.HintWait())
  profile.SetVariableValue("garden_hints", Garden.hints)
  profile.SetVariableValue("garden_places", EncodePlaces(Garden.choice) + 1)
  profile.SetVariableValue("garden_state", 1)
  if not Garden.complete then profile.SetVariableValue("garden_puzzle", 0) end
  local saved = game.g_ProfileManager.Instance().Save()
  Log(string.format("saved (%s): %d found, key %d, %s, %d s, hint in %d ms, %d hints%s", why, CountFound(),
    Garden.key, Garden.closeup and "shed open" or "garden", Garden.Elapsed(), Garden.HintWait(), Garden.hints,
    saved and "" or ", NOT WRITTEN"))
  return saved
end

local function Load()
  local profile = Profile()
  local get = function(name) return profile and profile.GetVariableValue(name) or 0 end
  -- A finished level starts afresh; one under way resumes.
  local resume = get("garden_state") == 1
  Garden.found = resume and get("garden_found") or 0
  Garden.key = resume and get("garden_key") or 0
  Garden.closeup = resume and get("garden_closeup") == 1
  Garden.elapsed = resume and get("garden_elapsed") or 0
  Garden.hints = resume and get("garden_hints") or 0
  ChoosePlaces(resume, get("garden_places"))
  Garden.since = Now()
  Garden.hintReadyAt = Now() + (resume and math.min(get("garden_hint_wait"), Garden.hintRecharge) or 0)
  Garden.complete, Garden.leaving = false, false
  Garden.misses = {}
  Garden.lockedUntil = nil
  return resume
end

-- The game closes during the level: where the player is goes into the saves first.
function quest.OnClose()
  if Garden.window and not Garden.complete then Garden.Save("close") end
  Log("closed with " .. (Garden.found and CountFound() or 0) .. " found")
  return true
end

return { Bit = Bit, IsFound = IsFound, CountFound = CountFound, Load = Load }
