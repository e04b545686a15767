#pragma once
// The sprites scene drawn straight through OpenGL with nothing of an engine around it: the same triangles the
// renderer sends (cut to the window as its device cuts them) in one draw a frame, with the stage program the
// device picks for them. The driver's own cost for the scene: an engine comes near it at best, or passes it a little by
// overlapping its own work with the rasteriser's.

namespace kx::bench {

// Frames per second over at least the given time (and 20 frames, after 5 unmeasured ones); 0 on failure.
// Opens its own window: call in a process of its own, after SDL_Init.
double MeasureRawGl(int count, double seconds);

} // namespace kx::bench
