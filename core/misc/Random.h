#pragma once
// The engine's one shared pseudo-random generator. Background sounds and particles draw from the same
// sequence, so the number and order of calls decide the values each caller gets.

#include <cstdint>

namespace kx::misc {

// seed = seed * 16807 mod 2^32 (seed 7 at start, never reseeded); returns ((seed >> 16) & 0x7FFF) / 32767,
// from 0 to 1 inclusive.
float BackgroundSoundsRandom();
// The current seed, for diagnostics and tests; reading it does not advance the sequence.
uint32_t BackgroundSoundsSeed();
// Restarts the sequence from a seed: tests and tools only, the game never reseeds.
void SetBackgroundSoundsSeed(uint32_t seed);

} // namespace kx::misc
