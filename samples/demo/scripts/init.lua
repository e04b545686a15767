-- Read before the window exists. The demo keeps no saves: no options, profiles or quest to load.
function ShoudDisableSaves()
  return true
end
