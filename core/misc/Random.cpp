#include "core/misc/Random.h"

namespace kx::misc {

namespace {
uint32_t g_seed = 7;
}

float BackgroundSoundsRandom()
{
    g_seed *= 16807u;
    return float((g_seed >> 16) & 0x7FFF) * (1.0f / 32767.0f);
}

uint32_t BackgroundSoundsSeed() { return g_seed; }

void SetBackgroundSoundsSeed(uint32_t seed) { g_seed = seed; }

} // namespace kx::misc
