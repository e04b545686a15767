// Any bytes as a sound file: opening, decoding, seeking, rewinding and measuring never read outside the
// file and always end.
#include "sound/vorbis/OggStream.h"

#include "core/MessageBox.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kx::diag::Supress(true);
    // A heap block of the exact size, so any read past the end is caught.
    const std::vector<uint8_t> copy(data, data + size);
    kx::sound::COggStream stream(512);
    if (!stream.OpenMemory(copy.data(), uint32_t(copy.size())))
        return 0;
    uint8_t block[4096];
    for (int i = 0; i < 64 && stream.Read(block, sizeof(block)) > 0; ++i) {
    }
    volatile double duration = stream.GetDuration();
    (void)duration;
    if (stream.SeekToTime(0.01))
        stream.Read(block, 1001);
    if (stream.Rewind())
        stream.Read(nullptr, 2048);
    return 0;
}
