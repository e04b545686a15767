#pragma once
// Two Ogg Theora videos of one size played in lockstep: the first gives the colour, the second's brightness
// the alpha.

#include "graphics/video/TheoraVideo.h"

namespace kx::graphics {

class CTranslucentVideo : public CTheoraVideo {
public:
    CTranslucentVideo() : CTheoraVideo(2) {}
    bool LoadFromFile(std::string_view colourPath, std::string_view alphaPath)
    {
        return LoadFiles({colourPath, alphaPath});
    }
};

} // namespace kx::graphics
