#pragma once
// An Ogg Theora video played on the main thread into a texture, opaque.

#include "graphics/video/TheoraVideo.h"

namespace kx::graphics {

class COpaqueVideo : public CTheoraVideo {
public:
    COpaqueVideo() : CTheoraVideo(1) {}
    bool LoadFromFile(std::string_view path) { return LoadFiles({path}); }
};

} // namespace kx::graphics
