/*
 * Keeps the one seed that BackgroundSoundsRandom advances and SetBackgroundSoundsSeed replaces.
 */
#include "core/misc/Random.h"

namespace kx::misc {

namespace {
uint32_t g_seed = 7;
}

// From seed 7 the first call stores 117649 and returns 1/32767.
float BackgroundSoundsRandom() { return NextRandom(g_seed); }

uint32_t BackgroundSoundsSeed() { return g_seed; }

void SetBackgroundSoundsSeed(uint32_t seed) { g_seed = seed; }

} // namespace kx::misc
