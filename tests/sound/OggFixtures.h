#pragma once
// Ogg Vorbis files made at test time with the reference encoder: sine tones of a given length, channel
// count and rate, optionally behind a stream of another kind or without the end-of-stream mark.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kx::test {

struct OggShape {
    int channels = 2;
    long rate = 44100;
    double seconds = 0.5;
    float frequency = 440.0f;
    bool endOfStream = true;
    bool leadingForeignStream = false;
};

std::vector<uint8_t> MakeOgg(const OggShape& shape);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Interleaved samples as the reference decoder's float output converted like the engine does (truncated).
std::vector<int16_t> ReferenceSamples(const std::vector<uint8_t>& ogg, int* channels = nullptr, long* rate = nullptr);

} // namespace kx::test
