-- The demo's script side. The engine calls Init once the window exists, with the application as its
-- argument (nil while no script class stands for the application).
function Init(app)
  print("demo: Init called, application " .. (app and "bound" or "not bound") .. ", " .. _VERSION)
end

require("scripts.video")
