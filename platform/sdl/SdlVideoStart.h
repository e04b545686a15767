#pragma once
// Starting SDL's video on the display the environment names, or failing with a reason a player can act on.

#include <string>

namespace kx::platform {

// optional: the run writes the game's images and ends, so SDL's offscreen or dummy driver will do. False (and
// failure set) when no video driver the run can use started.
bool StartSdlVideo(bool optional, std::string& failure);

} // namespace kx::platform
