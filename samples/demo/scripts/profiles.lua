-- The options window's profile list, filled from Lua: the players and their best scores are the script's own,
-- best first, one line each, and the best player is selected. The list is filled at the window's first frame.

DemoProfiles = {
  players = {
    { name = "Anna", score = 1200 }, { name = "Boris", score = 860 }, { name = "Chen", score = 1530 },
    { name = "Dana", score = 410 }, { name = "Emil", score = 975 }, { name = "Fay", score = 1310 },
  },
}

local function Fill(window)
  local widget = window.GetWidget("profiles", true).get()
  if not widget then return end
  local list = __cast(widget, kx.gui.CListWidget)
  local players = {}
  for i, player in ipairs(DemoProfiles.players) do players[i] = player end
  table.sort(players, function(a, b) return a.score > b.score end)
  list.ClearLines()
  for _, player in ipairs(players) do
    list.AddLine(string.format("%-5s %4d", player.name, player.score))
  end
  list.SelectLine(0, false)
  print("demo profiles: " .. list.EnumLines() .. " players from Lua, best " .. tostring(list.GetLine(0)))
end

-- Runs before the options table's own first-frame work.
local update = DemoOptions and DemoOptions.DoUpdate
if DemoOptions then
  function DemoOptions.DoUpdate(window)
    if not DemoProfiles.filled then
      DemoProfiles.filled = true
      Fill(window)
    end
    if update then return update(window) end
  end
end
