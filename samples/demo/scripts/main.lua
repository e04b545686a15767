-- The demo's script side. The engine calls Init once the window exists, with the application as its
-- argument (nil while no script class stands for the application), and Run when the loading is over.
function Init(app)
  print("demo: Init called, application " .. (app and "bound" or "not bound") .. ", " .. _VERSION)
  -- The click says the sound is on. Without an output device it returns 0 and the game stays silent.
  local audio = kx.core.GetAudioManager()
  local click = audio.Play("click", -2, -2, -2, -2, -2)
  print("demo: sound " .. (audio.IsAudioAvailable() and "on" or "off") .. ", click " .. click)
end

function Run()
  -- The music: every track made ready once, then the playlist fades in.
  local tracks = game.g_TrackManager.Instance()
  tracks.InitTracks()
  tracks.SetActiveGroup("demo_music")
  -- The garden's birds call as the scene opens, at half their volume. Their repeats every 4 to 9 seconds
  -- come from the per-frame Update of the background sounds, which the demo has no frame hook to call yet.
  local ambient = game.g_BackgroundSounds.Instance()
  ambient.Init()
  local birds = ambient.InsertSound("birds", -1, 4000, 9000, false)
  ambient.AddSceneInfoToSound(birds, "garden", 0.5)
  ambient.UpdateSoundsVolume("garden")
  ambient.ReplaySound(birds)
  print("demo: Run called, music group demo_music fading in, birds at index " .. birds)
end
