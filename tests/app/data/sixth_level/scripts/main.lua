-- The main state: the player's profile (made at the first start, current again at the next), then the attic.
local function Log(text)
  kx.diag.LogA("attic", kx.diag.LogInfo, text)
end

function Init(app)
  Log("Init")
end

function Run()
  local profiles = game.g_ProfileManager.Instance()
  if profiles.GetCurrentProfile() then
    Log("the player's profile is current again")
  else
    profiles.CreateProfile("Maker", true)
    Log("first start: a profile made")
  end
  -- Every tune made ready once; the level chooses which is heard.
  game.g_TrackManager.Instance().InitTracks()
  Log("play: " .. tostring(qe.PlayLevel("attic")))
end

quest = quest or {}
function quest.OnClose()
  Log("main state closed")
  return true
end
