-- Read before the window exists. This game keeps no saves (no options, profiles or records are written).
function ShoudDisableSaves()
  return true
end
