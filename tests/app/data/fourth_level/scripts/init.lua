-- Read before the window exists: this game keeps no saves.
function ShoudDisableSaves()
  return true
end
