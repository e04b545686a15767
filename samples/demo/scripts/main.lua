-- The demo's script side. The engine calls Init once the window exists, with the application as its
-- argument (nil while no script class stands for the application).
function Init(app)
  print("demo: Init called, application " .. (app and "bound" or "not bound") .. ", " .. _VERSION)
  -- Music loops for as long as the game runs; the click says the sound is on. Without an output device
  -- both calls return 0 and the game stays silent.
  local audio = kx.core.GetAudioManager()
  local music = audio.Play("music", -2, -2, -2, -2, -2)
  local click = audio.Play("click", -2, -2, -2, -2, -2)
  print("demo: sound " .. (audio.IsAudioAvailable() and "on" or "off") .. ", music " .. music .. ", click " .. click)
end
