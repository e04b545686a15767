#pragma once
// Writes small Ogg Theora files with libtheora's encoder, for test fixtures, the benchmark and the sample
// game's video. Pictures are 4:2:0 and drawn by the caller, plane by plane.

#include <cstdint>
#include <functional>
#include <vector>

namespace kx::videogen {

struct Planes {
    uint8_t* y;
    uint8_t* cb;
    uint8_t* cr;
    int yStride;
    int cStride;
};

struct VideoShape {
    int width = 16;
    int height = 16;
    int fpsNumerator = 25;
    int fpsDenominator = 1;
    int frames = 4;
    int quality = 63;
    // One Ogg page per frame makes the last page hold the last frame.
    bool pagePerFrame = true;
    // With channels, a Vorbis track of a 440 Hz tone beside the video.
    int audioChannels = 0;
    int audioRate = 8000;
};

// draw(frame, planes) fills the picture of each frame (width x height luma, half that in chroma).
std::vector<uint8_t> EncodeTheora(const VideoShape& shape, const std::function<void(int, const Planes&)>& draw);

// Every frame one flat colour: luma(frame), and the chroma values cb, cr.
std::vector<uint8_t> EncodeFlat(const VideoShape& shape, const std::function<uint8_t(int)>& luma, uint8_t cb = 128,
                                uint8_t cr = 128);

} // namespace kx::videogen
