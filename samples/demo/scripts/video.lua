-- The demo's video: a two-second generated clip (video/circle.ogv, written by tools/videogen) loops in the
-- middle of the screen at twice its size. Loaded on the first frame, once the renderer draws.
local video
local failed = false

function OnDraw(renderer)
  if not video and not failed then
    video = kx.graphics.COpaqueVideo()
    if video.LoadFromFile("video/circle.ogv") then
      video.CycleAfterEnd(true)
    else
      print("demo: video/circle.ogv could not be played")
      failed = true
      video = nil
    end
  end
  if video then
    video.Update()
    local w, h = video.GetWidth() * 2, video.GetHeight() * 2
    video.Draw(renderer, (1024 - w) / 2, (576 - h) / 2, w, h)
  end
end
