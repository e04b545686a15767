// Decodes one set of generated Ogg Vorbis files through the engine's decoder (virtual file system, page
// reader, 8192-byte reads) and through a plain libvorbisfile loop over the same files, and prints both
// times and their ratio (goal: at most 1.1). Then streams 64 looping channels on OpenAL Soft's null
// output and prints the refill thread's processor time per second of audio.
// Usage: bench_ogg [rounds] [streaming seconds]

#include "core/diag/MessageBox.h"
#include "sound/openal/OpenALPool.h"
#include "sound/vorbis/OggStream.h"
#include "tests/sound/OggFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Returns the number of PCM bytes decoded, or 0 when the file can't be opened. The PCM itself is
// dropped, so the time covers decoding and little else.
uint64_t EngineDecode(const std::string& path)
{
    kx::sound::COggStream stream(8192);
    if (!stream.Open(path))
        return 0;
    uint8_t block[8192];
    uint64_t bytes = 0;
    while (uint32_t n = stream.Read(block, sizeof(block)))
        bytes += n;
    return bytes;
}

uint64_t PlainDecode(const std::string& path)
{
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0)
        return 0;
    char block[8192];
    uint64_t bytes = 0;
    int section = 0;
    for (;;) {
        // Asks for little-endian, 16-bit, signed samples. A call may return far less than the
        // block holds, so only 0 (end of file) or a negative error ends the loop.
        const long n = ov_read(&vf, block, sizeof(block), 0, 2, 1, &section);
        if (n <= 0)
            break;
        bytes += uint64_t(n);
    }
    // Also closes the file that ov_fopen opened.
    ov_clear(&vf);
    return bytes;
}

// Returns the fastest round, as other load can only slow a round down. The byte count restarts
// each round, so it ends as the total of a single pass over the files.
template <class Decode>
double Time(const std::vector<std::string>& files, int rounds, Decode decode, uint64_t& bytes)
{
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        bytes = 0;
        const auto start = Clock::now();
        for (const std::string& file : files)
            bytes += decode(file);
        best = std::min(best, Seconds(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // At least one round, also for text that atoi turns into 0; with none, the best time would
    // stay at its 1e30 start value.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double streamSeconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 3.0;
    kx::diag::Supress(true);
    kx::test::CScratchFolder folder(kx::test::CScratchFolder::Enter, "kx_bench_ogg");

    // Music-like stereo files and effect-like mono files: 64 s of audio in all.
    std::vector<std::string> files;
    for (int i = 0; i < 8; ++i) {
        const bool stereo = i % 2 == 0;
        const std::string name = "f" + std::to_string(i) + ".ogg";
        kx::test::WriteBytes(folder.Path() / name,
                             kx::test::MakeOgg({stereo ? 2 : 1, stereo ? 44100 : 22050, 8.0, 220.0f + 60 * i}));
        // Only the bare name is kept, so both decoders open the files relative to the current
        // folder, which must remain the scratch folder.
        files.push_back(name);
    }

    uint64_t engineBytes = 0, plainBytes = 0;
    Time(files, 1, EngineDecode, engineBytes); // warm the caches
    const double plain = Time(files, rounds, PlainDecode, plainBytes);
    const double engine = Time(files, rounds, EngineDecode, engineBytes);
    std::printf("decode 64 s of audio in 8 files (best of %d)\n", rounds);
    // The byte counts are printed beside the times because a file that fails to open adds 0 bytes
    // and almost no time, which would otherwise pass for speed.
    std::printf("  plain libvorbisfile loop: %8.2f ms  (%llu bytes of PCM)\n", plain * 1000,
                static_cast<unsigned long long>(plainBytes));
    std::printf("  engine decoder:           %8.2f ms  (%llu bytes of PCM)\n", engine * 1000,
                static_cast<unsigned long long>(engineBytes));
    std::printf("  ratio engine/plain:       %8.3f  (goal: at most 1.1)\n", engine / plain);

    // Must come before Init, as OpenAL Soft reads the variable when it starts up. The final 0
    // keeps a driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // Without an output the run still succeeds, since the decode figures are already printed.
    if (!kx::sound::COpenALPool::Init(true)) {
        std::printf("streaming: no OpenAL output could be opened\n");
        kx::sound::COpenALPool::Shutdown(true);
        return 0;
    }
    kx::sound::COpenALPool* pool = kx::sound::COpenALPool::Instance();
    int playing = 0;
    for (int i = 0; i < kx::sound::COpenALPool::ChannelCount; ++i) {
        kx::sound::COpenALChannel* channel = pool->AcquireChannel(files[size_t(i) % files.size()].c_str());
        if (!channel)
            break;
        // Looping keeps a channel in need of refills even when the measurement outlasts its 8 s
        // file.
        channel->SetLooping(true);
        channel->Start();
        ++playing;
    }
    // Read after all channels have started, so the thread's earlier work is subtracted out.
    const double cpuBefore = pool->GetUpdateCpuSeconds();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(streamSeconds));
    // The measured time is the divisor, not the requested one, because a sleep can overrun.
    const double wall = Seconds(start);
    const double cpu = pool->GetUpdateCpuSeconds() - cpuBefore;
    std::printf("streaming %d looping channels for %.1f s on the null output\n", playing, wall);
    // For example, 0.03 s of processor time over 3 s with 64 channels gives 10 ms per second, 1.0%
    // of a core and 0.156 ms per channel-second.
    std::printf("  refill thread CPU: %.2f ms per second of audio (%.1f%% of one core), %.3f ms per channel-second\n",
                cpu * 1000 / wall, cpu * 100 / wall, cpu * 1000 / (wall * playing));
    kx::sound::COpenALPool::Shutdown(true);
    return 0;
}
