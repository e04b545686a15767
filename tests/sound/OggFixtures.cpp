/*
 * Builds Ogg Vorbis test files in memory and decodes them again for comparison. MakeOgg encodes
 * sine tones with libvorbisenc, collecting each finished page through Append, and can put a
 * foreign stream in front or take the end mark off the last page afterwards. ReferenceSamples runs
 * such bytes through vorbisfile by way of MemoryFile and ReadMemory, giving interleaved 16-bit
 * samples. Failures of the encoder setup or of the decoder's open are thrown as runtime_error.
 */
#include "tests/sound/OggFixtures.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace kx::test {

namespace {

// Copies the page at once, since its pointers lead into the ogg stream's own buffers, which later
// calls on that stream reuse.
void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// One page of a stream that is not Vorbis, opened and closed before the sound's stream.
void AppendForeignStream(std::vector<uint8_t>& out)
{
    ogg_stream_state stream;
    // The serial number differs from the 1234 of the sound's stream; a demuxer tells the two apart
    // by it.
    ogg_stream_init(&stream, 4242);
    unsigned char payload[16] = {0x80, 'n', 'o', 't', 'v', 'o', 'r', 'b', 'i', 's'};
    ogg_packet packet{};
    packet.packet = payload;
    packet.bytes = sizeof(payload);
    packet.b_o_s = 1;
    packet.e_o_s = 1;
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    // Flush forces the page out, where pageout would wait for more data.
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);
    ogg_stream_clear(&stream);
}

} // namespace

std::vector<uint8_t> MakeOgg(const OggShape& shape)
{
    std::vector<uint8_t> out;
    if (shape.leadingForeignStream)
        AppendForeignStream(out);

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, shape.channels, shape.rate, 0.1f) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing here ends the header pages, so that audio starts on a fresh page as the Vorbis
    // mapping demands.
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    const long total = long(shape.seconds * double(shape.rate));
    const long step = 1024;
    std::vector<ogg_page> pages;
    // For 0.5 s at 44100, total is 22050: 21 steps of 1024 reach 21504, one of 546 reaches 22050,
    // and a last pass with n = 0 ends the stream. A total of 0 goes straight to that last pass.
    for (long done = 0; done <= total;) {
        const long n = std::min(step, total - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (long i = 0; i < n; ++i) {
                const double t = double(done + i) / double(shape.rate);
                // Each channel has its own multiple of the frequency, 440 and 880 for stereo at
                // 440, so swapped channels give different samples.
                for (int c = 0; c < shape.channels; ++c)
                    buffer[c][i] = float(0.5 * std::sin(2 * M_PI * shape.frequency * (c + 1) * t));
            }
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        } else {
            // Writing zero samples tells the encoder that the input is over; the final packet then
            // carries the end-of-stream mark.
            vorbis_analysis_wrote(&dsp, 0);
            done = total + 1;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    Append(out, page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    if (!shape.endOfStream) {
        // Clear the mark on the last page and fix its checksum.
        size_t offset = 0, last = 0;
        // Walks page by page to find the last one. A header is 27 bytes plus one length byte per
        // segment, and the body is the sum of those lengths: segments of 255 and 10 make 27 + 2 +
        // 265 = 294 bytes.
        while (offset + 27 <= out.size() && std::memcmp(&out[offset], "OggS", 4) == 0) {
            last = offset;
            const uint8_t segments = out[offset + 26];
            size_t body = 0;
            for (int i = 0; i < segments; ++i)
                body += out[offset + 27 + i];
            offset += 27 + segments + body;
        }
        out[last + 5] &= uint8_t(~0x04);
        ogg_page fixed;
        fixed.header = &out[last];
        fixed.header_len = 27 + out[last + 26];
        fixed.body = &out[last] + fixed.header_len;
        fixed.body_len = long(out.size() - last) - fixed.header_len;
        // The checksum covers the header too, so without this a decoder would drop the changed
        // page.
        ogg_page_checksum_set(&fixed);
    }

    ogg_stream_clear(&stream);
    // The block goes before the dsp state it was made from, and the info last, because the dsp
    // state refers to it.
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {

// Read cursor over bytes it does not own; the vector must outlive the decoder using it.
struct MemoryFile {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};

// Follows fread: returns whole items, fewer near the end and 0 at the end. With 100 bytes left, a
// request for 8192 items of size 1 gives 100.
size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* file = static_cast<MemoryFile*>(source);
    const size_t n = std::min(size * count, file->bytes->size() - file->position);
    std::memcpy(out, file->bytes->data() + file->position, n);
    file->position += n;
    return size ? n / size : 0;
}

} // namespace

std::vector<int16_t> ReferenceSamples(const std::vector<uint8_t>& ogg, int* channelsOut, long* rateOut)
{
    MemoryFile file{&ogg};
    OggVorbis_File vf;
    // Without a seek callback vorbisfile treats the source as a plain stream and decodes it front
    // to back; without a close callback the bytes stay the caller's.
    const ov_callbacks callbacks{&ReadMemory, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        throw std::runtime_error("reference decoder refused the file");
    const vorbis_info* info = ov_info(&vf, -1);
    const int channels = info->channels;
    if (channelsOut)
        *channelsOut = channels;
    if (rateOut)
        *rateOut = info->rate;
    std::vector<int16_t> samples;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long frames = ov_read_float(&vf, &pcm, 4096, &section);
        // 0 is the end and a negative value an error; either ends the decoding with the samples
        // gathered so far.
        if (frames <= 0)
            break;
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) {
                // Truncation goes towards zero, so -1.6 becomes -1. Full scale 1.0 gives 32768,
                // which the clamp brings to 32767.
                const double v = std::trunc(double(pcm[c][i]) * 32768.0);
                samples.push_back(int16_t(v < -32768 ? -32768 : v > 32767 ? 32767 : v));
            }
    }
    ov_clear(&vf);
    return samples;
}

} // namespace kx::test
