-- The main state ("main"): the engine calls Init(app) once the window exists and Run() once the loading is over.
-- The title menu's buttons come to Title.OnChildAction (gui.xml: lua="main" lua_overload_table="Title").

local function Log(text)
  kx.diag.LogA("minimal", kx.diag.LogInfo, text)
end

function Init(app)
  Log("Init")
end

function Run()
  Log("title shown")
end

Title = {}

function Title.OnChildAction(window, action, child)
  if action ~= "pressed" then return end
  local id = child.GetId().c_str()
  if id == "play" then
    -- The level opens at the next frame in its own state "qe_level" (scripts/game_engine/quest.lua).
    Log("play")
    qe.PlayLevel("room")
  elseif id == "quit" then
    kx.core.g_Application.Stop() -- as a close of the window: a played level's quest.OnClose runs
  end
end
