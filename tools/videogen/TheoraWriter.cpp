/*
 * Encodes pictures drawn by a callback into an Ogg file held in memory, with an optional Vorbis
 * tone multiplexed beside them. Packets from each encoder go into that encoder's own Ogg stream,
 * and the finished pages of both are appended to one byte vector, so the order of the appends is
 * the order in the file. The header packets of both streams come first, then each frame's video
 * followed by the audio for the same time. The flat-colour variant only supplies a callback to the
 * general encoder.
 */
#include "tools/videogen/TheoraWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kx::videogen {

namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Forces out whatever packets are waiting, even if they fill only part of a page, so that the next
// packet starts a new one.
void Flush(ogg_stream_state& stream, std::vector<uint8_t>& out)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0)
        Append(out, page);
}

// A Vorbis encoder writing into its own Ogg stream.
class VorbisTrack {
public:
    VorbisTrack(int channels, int rate) : m_channels(channels), m_rate(rate)
    {
        vorbis_info_init(&m_info);
        if (vorbis_encode_init_vbr(&m_info, channels, rate, 0.1f) != 0)
            throw std::runtime_error("vorbis encoder refused the settings");
        vorbis_comment_init(&m_comment);
        vorbis_analysis_init(&m_dsp, &m_info);
        vorbis_block_init(&m_dsp, &m_block);
        // The serial number differs from the video stream's 0x4B58; a player tells the interleaved
        // pages apart by it.
        ogg_stream_init(&m_stream, 0x4B59);
        // The header packets point into memory owned by m_dsp, so they can be written later, as
        // long as m_dsp lives.
        vorbis_analysis_headerout(&m_dsp, &m_comment, &m_headers[0], &m_headers[1], &m_headers[2]);
    }
    ~VorbisTrack()
    {
        ogg_stream_clear(&m_stream);
        // The block refers to the dsp state and that to the info, so they are cleared in the
        // reverse order of their set-up.
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }
    void WriteFirstHeader(std::vector<uint8_t>& out)
    {
        ogg_stream_packetin(&m_stream, &m_headers[0]);
        Flush(m_stream, out);
    }
    void WriteOtherHeaders(std::vector<uint8_t>& out)
    {
        ogg_stream_packetin(&m_stream, &m_headers[1]);
        ogg_stream_packetin(&m_stream, &m_headers[2]);
        // The flush ends the header pages, so that audio data begins on a fresh page as Vorbis in
        // Ogg requires.
        Flush(m_stream, out);
    }
    // The tone for one frame's time; the last call ends the stream.
    void WriteSamples(int count, bool last, std::vector<uint8_t>& out)
    {
        float** buffer = vorbis_analysis_buffer(&m_dsp, count);
        // m_written runs on across calls, so the sine keeps its phase from one frame's samples to
        // the next.
        for (int i = 0; i < count; ++i, ++m_written)
            for (int c = 0; c < m_channels; ++c)
                buffer[c][i] = 0.25f * float(std::sin(2 * 3.14159265358979 * 440 * double(m_written) / m_rate));
        vorbis_analysis_wrote(&m_dsp, count);
        // A count of zero tells the encoder that the input is over; it then marks its last packet
        // as the end of the stream.
        if (last)
            vorbis_analysis_wrote(&m_dsp, 0);
        ogg_packet packet;
        // The encoder works in blocks of its own size, so a call may yield no packet or several,
        // whatever count was.
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1)
                ogg_stream_packetin(&m_stream, &packet);
        }
        Flush(m_stream, out);
    }

private:
    int m_channels;
    int m_rate;
    long m_written = 0;
    vorbis_info m_info;
    vorbis_comment m_comment;
    vorbis_dsp_state m_dsp;
    vorbis_block m_block;
    ogg_stream_state m_stream;
    ogg_packet m_headers[3];
};

} // namespace

std::vector<uint8_t> EncodeTheora(const VideoShape& shape, const std::function<void(int, const Planes&)>& draw)
{
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16 x 16 blocks, so the frame is rounded up and the picture size says what
    // is shown: a width of 100 gives (100 + 15) & ~15 = 112.
    info.frame_width = uint32_t((shape.width + 15) & ~15);
    info.frame_height = uint32_t((shape.height + 15) & ~15);
    info.pic_width = uint32_t(shape.width);
    info.pic_height = uint32_t(shape.height);
    info.pic_x = info.pic_y = 0;
    info.fps_numerator = uint32_t(shape.fpsNumerator);
    info.fps_denominator = uint32_t(shape.fpsDenominator);
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = shape.quality;
    // With no target bitrate, the quality setting governs the encoding.
    info.target_bitrate = 0;
    // Six bits of the granule position count the frames since the last key frame, which limits
    // their distance to 64.
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    th_info_clear(&info);
    if (!encoder)
        throw std::runtime_error("theora encoder refused the settings");

    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4B58);
    std::vector<uint8_t> out;
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    std::unique_ptr<VorbisTrack> audio;
    if (shape.audioChannels > 0)
        audio = std::make_unique<VorbisTrack>(shape.audioChannels, shape.audioRate);
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first) {
            Flush(stream, out); // the stream-beginning pages hold the first headers alone, before any other page
            if (audio)
                audio->WriteFirstHeader(out);
        }
        first = false;
    }
    // Sends out the remaining video headers, so that the first frame starts on a page of its own.
    Flush(stream, out);
    if (audio)
        audio->WriteOtherHeaders(out);
    th_comment_clear(&comment);

    const int fw = (shape.width + 15) & ~15;
    const int fh = (shape.height + 15) & ~15;
    // Starts as black, with planes of the padded size. They are reused for all frames, so pixels
    // that draw leaves alone keep their earlier value, and padding never drawn stays black.
    std::vector<uint8_t> y(size_t(fw) * fh, 16), cb(size_t(fw / 2) * (fh / 2), 128), cr(cb.size(), 128);
    for (int f = 0; f < shape.frames; ++f) {
        draw(f, Planes{y.data(), cb.data(), cr.data(), fw, fw / 2});
        th_ycbcr_buffer buffer;
        buffer[0] = {fw, fh, fw, y.data()};
        buffer[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
        buffer[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
        if (th_encode_ycbcr_in(encoder, buffer) != 0)
            throw std::runtime_error("theora encoder refused a frame");
        // The flag for the last frame makes the encoder mark the final packet as the end of the
        // stream.
        while (th_encode_packetout(encoder, f == shape.frames - 1, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        if (shape.pagePerFrame) {
            Flush(stream, out);
        } else {
            // Unlike a flush, this gives out a page only once enough data has gathered, so small
            // frames share pages.
            while (ogg_stream_pageout(&stream, &page) > 0)
                Append(out, page);
        }
        // The default 8000 Hz at 25 frames per second gives 8000 * 1 / 25 = 320 samples for each
        // frame.
        if (audio)
            audio->WriteSamples(shape.audioRate * shape.fpsDenominator / shape.fpsNumerator, f == shape.frames - 1,
                                out);
    }
    Flush(stream, out);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

std::vector<uint8_t> EncodeFlat(const VideoShape& shape, const std::function<uint8_t(int)>& luma, uint8_t cb,
                                uint8_t cr)
{
    return EncodeTheora(shape, [&](int frame, const Planes& p) {
        const int fw = (shape.width + 15) & ~15;
        const int fh = (shape.height + 15) & ~15;
        // The strides equal the padded widths, so each plane is one unbroken run of bytes and a
        // single fill covers it, padding included.
        std::memset(p.y, luma(frame), size_t(fw) * fh);
        std::memset(p.cb, cb, size_t(fw / 2) * (fh / 2));
        std::memset(p.cr, cr, size_t(fw / 2) * (fh / 2));
    });
}

} // namespace kx::videogen
