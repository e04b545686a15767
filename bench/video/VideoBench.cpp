// Decoding and converting every frame of a generated 1280 x 720 Theora file: through the engine's reader and
// converter (the players' path, chunked reads from memory, fixed-point tables) and, in the same run, through a
// plain libtheora loop with a straightforward per-pixel conversion. Prints frames per second of each and the
// ratio engine / plain (goal: at least 1).
// Usage: bench_video [frames] [rounds]

#include "platform/theora/TheoraStream.h"
#include "platform/theora/YuvConverter.h"
#include "tools/videogen/TheoraWriter.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Keeps a reference to the caller's bytes, not a copy, so the vector must outlive the source. The
// position starts at 0 and never passes the size: Read advances by what was left at most, and Seek
// clamps.
class MemorySource final : public kx::platform::IVideoDataSource {
public:
    explicit MemorySource(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    uint32_t Read(void* buffer, uint32_t count) override
    {
        // The position never exceeds the size, so this unsigned subtraction cannot wrap. With 100
        // bytes left, a request for 4096 copies 100, and the next one returns 0, which is how the
        // end of the data shows.
        const uint32_t n = uint32_t(std::min<uint64_t>(count, m_bytes.size() - m_position));
        std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += n;
        return n;
    }
    std::string Describe() const override { return "bench"; }
    void Seek(uint64_t position) override { m_position = std::min<uint64_t>(position, m_bytes.size()); }
    uint64_t Size() const override { return m_bytes.size(); }
    uint64_t Tell() const override { return m_position; }

private:
    const std::vector<uint8_t>& m_bytes;
    uint64_t m_position = 0;
};

// Sum of one converted pixel per frame from both runs. Because main prints it, the compiler cannot
// drop the conversions as unused work. It is unsigned, so overflow simply wraps.
uint32_t g_sink = 0;

// Returns the number of frames decoded and converted. A stream that cannot be opened ends the
// whole process, since there would be nothing to compare.
int EngineRun(const std::vector<uint8_t>& bytes)
{
    MemorySource source(bytes);
    kx::platform::CTheoraStream stream(source);
    stream.SetChunkSize(kx::platform::CTheoraStream::ChunkSizeFor(bytes.size()));
    std::string error;
    if (!stream.Open(error)) {
        std::fprintf(stderr, "engine: %s\n", error.c_str());
        std::exit(1);
    }
    // The dimensions are read only after Open has succeeded. One buffer serves every frame, so its
    // allocation is paid once per run.
    std::vector<uint32_t> pixels(size_t(stream.Width()) * size_t(stream.Height()));
    int frames = 0;
    for (;;) {
        // Only Step::End leaves the loop. A step that is neither End nor Frame just asks again,
        // and a frame that GetFrame refuses is neither converted nor counted.
        const auto step = stream.NextFrame();
        if (step == kx::platform::CTheoraStream::Step::End)
            break;
        kx::platform::YuvFrame frame;
        if (step == kx::platform::CTheoraStream::Step::Frame && stream.GetFrame(frame)) {
            kx::platform::CYuvConverter::Convert(frame, pixels.data());
            // Takes a different pixel for each frame, pixel 0 for frame 0 and pixel 1 for frame 1;
            // the modulo keeps the index inside the buffer on long runs.
            g_sink += pixels[size_t(frames) % pixels.size()];
            ++frames;
        }
    }
    return frames;
}

// The conversion sums can leave 0..255. Y = 235 with Cr = 240 gives (65262 + 45808 + 128) >> 8 =
// 434 for red, which becomes 255 here; a bare cast would wrap it to 178.
inline uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The obvious way: libogg and libtheora's decoder, then each pixel from the textbook formulas.
int PlainRun(const std::vector<uint8_t>& bytes)
{
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes into libogg's buffer at once, so the page loop below never has to supply
    // more data and can stop at the first result other than 1.
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    th_info info;
    th_comment comment;
    th_info_init(&info);
    th_comment_init(&comment);
    // Must start as null: libtheora allocates it while it reads the headers. The decoder is made
    // from it, and it is released separately at the end.
    th_setup_info* setup = nullptr;
    ogg_stream_state stream;
    bool haveStream = false;
    th_dec_ctx* decoder = nullptr;
    std::vector<uint32_t> pixels;
    int frames = 0;
    ogg_page page;
    ogg_packet packet;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        if (!haveStream) {
            // The serial number of the first page selects the logical stream; ogg_stream_pagein
            // refuses pages that carry another one.
            ogg_stream_init(&stream, ogg_page_serialno(&page));
            haveStream = true;
        }
        ogg_stream_pagein(&stream, &page);
        while (ogg_stream_packetout(&stream, &packet) == 1) {
            if (!decoder) {
                // A positive result means a header packet was consumed. Zero means this packet is
                // already the first video data, so it must fall through: it triggers the creation
                // of the decoder and is then decoded itself.
                if (th_decode_headerin(&info, &comment, &setup, &packet) > 0)
                    continue;
                decoder = th_decode_alloc(&info, setup);
                pixels.resize(size_t(info.pic_width) * info.pic_height);
            }
            // Zero means a new frame. A duplicate-frame packet or an error gives another value and
            // is neither converted nor counted.
            if (th_decode_packetin(decoder, &packet, nullptr) != 0)
                continue;
            th_ycbcr_buffer planes;
            th_decode_ycbcr_out(decoder, planes);
            const int w = int(info.pic_width), h = int(info.pic_height);
            for (int y = 0; y < h; ++y) {
                // The planes cover the whole coded frame, so the picture offset is added to reach
                // the visible part, and rows are a stride apart, not a width. The chroma planes
                // have half the resolution both ways: picture row 5 with offset 0 uses chroma row
                // 2.
                const uint8_t* ly = planes[0].data + ptrdiff_t(y + int(info.pic_y)) * planes[0].stride + info.pic_x;
                const uint8_t* lb = planes[1].data + ptrdiff_t((y + int(info.pic_y)) / 2) * planes[1].stride;
                const uint8_t* lr = planes[2].data + ptrdiff_t((y + int(info.pic_y)) / 2) * planes[2].stride;
                uint32_t* out = pixels.data() + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x) {
                    // Fixed point with 8 fraction bits: 298 / 256 stretches luma 16..235 to
                    // 0..255, and adding 128 rounds before the shift. Y = 235 with neutral chroma
                    // gives (65262 + 128) >> 8 = 255.
                    const int c = 298 * (ly[x] - 16), d = lb[(x + int(info.pic_x)) / 2] - 128,
                              e = lr[(x + int(info.pic_x)) / 2] - 128;
                    out[x] = 0xFF000000u | uint32_t(Clamp((c + 409 * e + 128) >> 8)) << 16 |
                             uint32_t(Clamp((c - 100 * d - 208 * e + 128) >> 8)) << 8 | Clamp((c + 516 * d + 128) >> 8);
                }
            }
            g_sink += pixels[size_t(frames) % pixels.size()];
            ++frames;
        }
    }
    if (decoder)
        th_decode_free(decoder);
    th_setup_free(setup);
    // Without a single page the stream state was never initialised, so it must not be cleared.
    if (haveStream)
        ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_info_clear(&info);
    ogg_sync_clear(&sync);
    return frames;
}

template <typename Run>
double FramesPerSecond(Run run, const std::vector<uint8_t>& bytes, int rounds, int& frames)
{
    double best = 0;
    for (int r = 0; r < rounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        // The whole run is timed, including opening, header parsing and buffer allocation. The
        // caller receives the frame count of the last round.
        frames = run(bytes);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Keeps the fastest round, so a round slowed by other activity on the machine does not
        // count. 60 frames in 0.5 seconds make 120.
        best = std::max(best, frames / seconds);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is no number, and max raises that, like a negative count, to 1.
    const int frameCount = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    kx::videogen::VideoShape shape;
    shape.width = 1280;
    shape.height = 720;
    shape.frames = frameCount;
    shape.quality = 40;
    shape.pagePerFrame = false;
    const std::vector<uint8_t> bytes = kx::videogen::EncodeTheora(shape, [](int f, const kx::videogen::Planes& p) {
        // Both operands depend on the frame number, so the luma pattern changes from frame to
        // frame. The cast keeps the low 8 bits: the top left pixel is 0 in frame 0 and 3 ^ -2,
        // stored as 253, in frame 1. The loop bounds repeat the shape's size and must change with
        // it.
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
                p.y[y * p.yStride + x] = uint8_t((x + 3 * f) ^ (y - 2 * f));
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x) {
                p.cb[y * p.cStride + x] = uint8_t(x + f);
                p.cr[y * p.cStride + x] = uint8_t(y * 2 - f);
            }
    });
    std::printf("1280x720 Theora, %d frames, %zu bytes, best of %d rounds\n", frameCount, bytes.size(), rounds);
    int engineFrames = 0, plainFrames = 0;
    const double plain = FramesPerSecond(PlainRun, bytes, rounds, plainFrames);
    const double engine = FramesPerSecond(EngineRun, bytes, rounds, engineFrames);
    std::printf("plain libtheora loop + per-pixel conversion: %8.1f frames/s (%d frames)\n", plain, plainFrames);
    std::printf("engine reader + table conversion:            %8.1f frames/s (%d frames)\n", engine, engineFrames);
    std::printf("ratio engine/plain: %.2f (goal >= 1)   [checksum %u]\n", engine / plain, g_sink);
    // The exit code reports only whether both paths delivered the same number of frames; a ratio
    // below the goal still returns 0.
    return engineFrames == plainFrames ? 0 : 1;
}
