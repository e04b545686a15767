-- Read before the window exists. The demo keeps the player's data: options and profiles in the saves folder.
function ShoudDisableSaves()
  return false
end
