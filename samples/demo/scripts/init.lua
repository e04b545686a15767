-- Read before the window exists. The demo keeps the player's data: options and profiles in the saves folder.
function ShoudDisableSaves()
  return false
end

-- A game that keeps saves hears of its close here; the engine writes the options and profiles after it. The log has
-- it too, whether a level was played or not.
quest = quest or {}
function quest.OnClose()
  print("demo: closing")
  kx.diag.LogA("game", kx.diag.LogInfo, "closing")
end
