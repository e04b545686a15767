// The Ogg/Theora reader and the Vorbis track beside it on arbitrary bytes: headers, the duration scan, rewinds,
// every frame converted and the sound decoded.

#include "platform/theora/TheoraStream.h"
#include "platform/theora/VorbisTrack.h"
#include "platform/theora/YuvConverter.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

class MemorySource final : public kx::platform::IVideoDataSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Read(void* buffer, uint32_t count) override
    {
        // The count is cut to the bytes left, so a read at the end returns 0. The subtraction
        // cannot wrap, because Seek also holds m_position at or below m_size.
        const uint32_t n = uint32_t(std::min<uint64_t>(count, m_size - m_position));
        std::memcpy(buffer, m_data + m_position, n);
        m_position += n;
        return n;
    }
    std::string Describe() const override { return "fuzz"; }
    void Seek(uint64_t position) override { m_position = std::min<uint64_t>(position, m_size); }
    uint64_t Size() const override { return m_size; }
    uint64_t Tell() const override { return m_position; }

private:
    const uint8_t* m_data;
    size_t m_size;
    uint64_t m_position = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemorySource source(data, size);
    kx::platform::CVorbisTrack sound;
    kx::platform::CTheoraStream stream(source);
    // Both observers are set before Open, so a page or a rewind reported while the headers are
    // read also reaches the sound track.
    stream.SetPageObserver([&](ogg_page& page) { sound.TakePage(page); });
    stream.SetRewindObserver([&] { sound.Rewind(); });
    stream.SetChunkSize(kx::platform::CTheoraStream::ChunkSizeFor(size));
    std::string error;
    if (!stream.Open(error))
        return 0;
    int64_t last = -1;
    stream.ScanLastPage(last);
    // One 32-bit value per pixel. The size is taken after Open has succeeded, and Convert gets
    // only the bare pointer, not the length.
    std::vector<uint32_t> pixels(size_t(stream.Width()) * size_t(stream.Height()));
    // The second round decodes again after Restart, on objects that already hold state. The limit
    // of 64 steps keeps a long input from running on.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 64; ++i) {
            const auto step = stream.NextFrame();
            // The sound is decoded on every step, the one that reports End included, as the check
            // comes after it.
            sound.Decode(nullptr);
            if (step == kx::platform::CTheoraStream::Step::End)
                break;
            kx::platform::YuvFrame frame;
            if (step == kx::platform::CTheoraStream::Step::Frame && stream.GetFrame(frame))
                kx::platform::CYuvConverter::Convert(frame, frame, pixels.data());
        }
        stream.Restart();
    }
    return 0;
}
