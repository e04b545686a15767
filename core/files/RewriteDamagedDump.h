#pragma once
// The loaders' binary images of their XML (texture and sound declarations, clips, particles, quest data) share one
// answer to a damaged image.

#include <string>
#include <string_view>

namespace kx::core {

// A damaged binary image written again from what its source built, so that the damage is reported once and not at
// every start; one line says so (a folder that cannot be written says that instead).
bool RewriteDamagedDump(const std::string& target, std::string_view source, std::string_view bytes,
                        const char* channel);

} // namespace kx::core
