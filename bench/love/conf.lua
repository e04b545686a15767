-- The other engine's side of bench_sprites, bench_text and bench_particles: the same 1024x768 window, no
-- vertical sync, nothing the scenes do not need.
function love.conf(t)
  t.identity = "kx_bench"
  t.window.title = "love bench"
  t.window.width = 1024
  t.window.height = 768
  t.window.vsync = 0
  t.modules.audio = false
  t.modules.sound = false
  t.modules.joystick = false
  t.modules.physics = false
  t.modules.video = false
end
