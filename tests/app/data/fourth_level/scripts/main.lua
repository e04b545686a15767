-- The main state: the level opens as soon as the loading is over.
function Init(app)
  kx.diag.LogA("cellar", kx.diag.LogInfo, "Init")
end

function Run()
  kx.diag.LogA("cellar", kx.diag.LogInfo, "play: " .. tostring(qe.PlayLevel("cellar")))
end
