// Any bytes as a sound file: opening, decoding, seeking, rewinding and measuring never read outside the
// file and always end.
#include "sound/vorbis/OggStream.h"

#include "core/diag/MessageBox.h"

#include <ogg/ogg.h>

#include <cstring>
#include <vector>

namespace {

// Mutations rarely keep a page's checksum right, and libogg drops a page whose checksum is wrong: repairing
// them lets the mutations reach the packet, header and Vorbis layers.
void RepairChecksums(std::vector<uint8_t>& bytes)
{
    size_t p = 0;
    while (p + 27 <= bytes.size()) {
        if (std::memcmp(&bytes[p], "OggS", 4) != 0) {
            ++p;
            continue;
        }
        const size_t segments = bytes[p + 26];
        if (p + 27 + segments > bytes.size())
            return;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i)
            body += bytes[p + 27 + i];
        const size_t header = 27 + segments;
        if (p + header + body > bytes.size())
            return;
        ogg_page page{&bytes[p], long(header), &bytes[p + header], long(body)};
        ogg_page_checksum_set(&page);
        p += header + body;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kx::diag::Supress(true);
    // A heap block of the exact size, so any read past the end is caught.
    std::vector<uint8_t> copy(data, data + size);
    RepairChecksums(copy);
    kx::sound::COggStream stream(512);
    if (!stream.OpenMemory(copy.data(), uint32_t(copy.size())))
        return 0;
    uint8_t block[4096];
    for (int i = 0; i < 64 && stream.Read(block, sizeof(block)) > 0; ++i) {}
    volatile double duration = stream.GetDuration();
    (void)duration;
    if (stream.SeekToTime(0.01))
        stream.Read(block, 1001);
    if (stream.Rewind())
        stream.Read(nullptr, 2048);
    return 0;
}
