#pragma once
// The engine's one shared pseudo-random generator. Background sounds and particles draw from the same
// sequence, so the number and order of calls decide the values each caller gets.

#include <cstdint>

namespace kx::misc {

// seed = seed * 16807 mod 2^32 (seed 7 at start, never reseeded); returns ((seed >> 16) & 0x7FFF) / 32767,
// from 0 to 1 inclusive.
float BackgroundSoundsRandom();
// The same step on a copy of the seed the caller holds: a caller drawing many values in a row reads the seed once
// (BackgroundSoundsSeed), steps its copy in a register and hands it back (SetBackgroundSoundsSeed), and gets the
// values as many BackgroundSoundsRandom calls would give them.
inline float NextRandom(uint32_t& seed)
{
    seed *= 16807u;
    return float((seed >> 16) & 0x7FFF) * (1.0f / 32767.0f);
}
// The current seed, for diagnostics and tests; reading it does not advance the sequence.
uint32_t BackgroundSoundsSeed();
// Restarts the sequence from a seed: tests and tools, and a caller handing back the copy it stepped with NextRandom.
void SetBackgroundSoundsSeed(uint32_t seed);

} // namespace kx::misc
