#pragma once
// The scene of bench_sprites, shared by its renderer run and its raw GL run: the sprite's pixels and the places,
// angles and spins of N sprites, the same sequence as the other engine's side (bench/love).

#include <cstdint>
#include <vector>

namespace kx::bench {

inline constexpr int kSceneWidth = 1024;
inline constexpr int kSceneHeight = 768;
inline constexpr int kSpriteSize = 64;

struct Sprite {
    float x, y, angle, spin;
};

// A soft disc with a coloured rim, so a wrong texture or blend shows (A8R8G8B8).
std::vector<uint32_t> SpritePixels();
std::vector<Sprite> MakeSprites(int count);

} // namespace kx::bench
