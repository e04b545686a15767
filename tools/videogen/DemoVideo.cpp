// Writes the sample game's clip: two seconds at 25 frames per second of a bright disc circling over a
// slowly shifting colour wash. Usage: kx_videogen_demo <output.ogv>

#include "tools/videogen/TheoraWriter.h"

#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.ogv>\n", argv[0]);
        return 2;
    }
    kx::videogen::VideoShape shape;
    shape.width = 192;
    shape.height = 144;
    shape.frames = 50;
    shape.quality = 40;
    shape.pagePerFrame = false;
    const std::vector<uint8_t> bytes = kx::videogen::EncodeTheora(shape, [&](int frame, const kx::videogen::Planes& p) {
        // Frame 50 would be back at the angle of frame 0, so the clip loops without a jump.
        const double angle = frame * 2 * 3.14159265358979 / shape.frames;
        // The centre starts at (146, 72); with a radius of 18 the disc stays inside the picture
        // all the way round.
        const double cx = shape.width / 2 + std::cos(angle) * 50, cy = shape.height / 2 + std::sin(angle) * 40;
        for (int y = 0; y < shape.height; ++y) {
            for (int x = 0; x < shape.width; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                // The wash runs from 40 to 135, so the disc at 230 stands out everywhere.
                p.y[y * p.yStride + x] = uint8_t(d < 18 ? 230 : 40 + (x + frame * 2) % 96);
            }
        }
        // Chroma has half the size each way, 96 x 72 here, so it needs loops of its own.
        for (int y = 0; y < shape.height / 2; ++y) {
            for (int x = 0; x < shape.width / 2; ++x) {
                p.cb[y * p.cStride + x] = uint8_t(96 + (x * 2 + frame) % 64);
                p.cr[y * p.cStride + x] = uint8_t(160 - (y * 2) % 64);
            }
        }
    });
    std::FILE* out = std::fopen(argv[1], "wb");
    // Closing writes out what is still buffered, so a full disk may show only there.
    if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
