-- The demo's video: a two-second generated clip (video/circle.ogv, written by tools/videogen) loops in the
-- bottom right corner of the design screen. Loaded on the first frame, once the renderer draws.
local video
local failed = false

function DrawVideo(renderer)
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
    video.Draw(renderer, 1024 - video.GetWidth() - 16, 576 - video.GetHeight() - 16)
  end
end
