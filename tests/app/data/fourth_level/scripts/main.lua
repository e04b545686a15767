-- The main state: the level opens as soon as the loading is over.
function Init(app)
  kx.diag.LogA("cellar", kx.diag.LogInfo, "Init")
end

-- The line carries the game's time of its frame, the clock the logos ran on: the log's own stamps are the machine's
-- clock at the writing.
function Run()
  local now = kx.core.g_Application.GetTimeManager().GetTime()
  kx.diag.LogA("cellar", kx.diag.LogInfo, string.format("play: %s (game time %d ms)", tostring(qe.PlayLevel("cellar")), now))
end
