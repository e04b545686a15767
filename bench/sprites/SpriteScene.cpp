/*
 * Computes the sprite's picture and its starting places from fixed formulas, so every run draws
 * the same scene.
 */
#include "bench/sprites/SpriteScene.h"

#include <cmath>

namespace kx::bench {

std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> pixels(kSpriteSize * kSpriteSize);
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            // Outside the disc: transparent, as the other engine's side has it.
            const float d = std::hypot(x - 31.5f, y - 31.5f) / 32.0f;
            if (d >= 1) {
                // Alpha 0 but the rim's own orange, so linear filtering brings in no foreign
                // colour.
                pixels[y * kSpriteSize + x] = 0x00FF8000;
                continue;
            }
            const uint32_t rest = uint32_t((1 - d) * 255);
            pixels[y * kSpriteSize + x] = rest << 24 | uint32_t(255 * d) << 16 | 0x80 << 8 | rest;
        }
    }
    return pixels;
}

std::vector<Sprite> MakeSprites(int count)
{
    std::vector<Sprite> sprites(static_cast<size_t>(count));
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, giving values from 0 up to but excluding 1.
        return float(seed >> 8) / float(1 << 24);
    };
    for (Sprite& s : sprites)
        s = {next() * kSceneWidth, next() * kSceneHeight, next() * 6.2831853f, (next() - 0.5f) * 0.2f};
    return sprites;
}

} // namespace kx::bench
