#include "tools/videogen/TheoraWriter.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <cstring>
#include <stdexcept>

namespace kx::videogen {

namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void Flush(ogg_stream_state& stream, std::vector<uint8_t>& out)
{
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) > 0)
        Append(out, page);
}

} // namespace

std::vector<uint8_t> EncodeTheora(const VideoSpec& spec, const std::function<void(int, const Planes&)>& draw)
{
    th_info info;
    th_info_init(&info);
    info.frame_width = uint32_t((spec.width + 15) & ~15);
    info.frame_height = uint32_t((spec.height + 15) & ~15);
    info.pic_width = uint32_t(spec.width);
    info.pic_height = uint32_t(spec.height);
    info.pic_x = info.pic_y = 0;
    info.fps_numerator = uint32_t(spec.fpsNumerator);
    info.fps_denominator = uint32_t(spec.fpsDenominator);
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = TH_PF_420;
    info.quality = spec.quality;
    info.target_bitrate = 0;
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
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&stream, &packet);
        if (first)
            Flush(stream, out); // the stream-beginning page holds the first header alone
        first = false;
    }
    Flush(stream, out);
    th_comment_clear(&comment);

    const int fw = (spec.width + 15) & ~15;
    const int fh = (spec.height + 15) & ~15;
    std::vector<uint8_t> y(size_t(fw) * fh, 16), cb(size_t(fw / 2) * (fh / 2), 128), cr(cb.size(), 128);
    for (int f = 0; f < spec.frames; ++f) {
        draw(f, Planes{y.data(), cb.data(), cr.data(), fw, fw / 2});
        th_ycbcr_buffer buffer;
        buffer[0] = {fw, fh, fw, y.data()};
        buffer[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
        buffer[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
        if (th_encode_ycbcr_in(encoder, buffer) != 0)
            throw std::runtime_error("theora encoder refused a frame");
        while (th_encode_packetout(encoder, f == spec.frames - 1, &packet) > 0)
            ogg_stream_packetin(&stream, &packet);
        ogg_page page;
        if (spec.pagePerFrame) {
            Flush(stream, out);
        } else {
            while (ogg_stream_pageout(&stream, &page) > 0)
                Append(out, page);
        }
    }
    Flush(stream, out);
    ogg_stream_clear(&stream);
    th_encode_free(encoder);
    return out;
}

std::vector<uint8_t> EncodeFlat(const VideoSpec& spec, const std::function<uint8_t(int)>& luma, uint8_t cb, uint8_t cr)
{
    return EncodeTheora(spec, [&](int frame, const Planes& p) {
        const int fw = (spec.width + 15) & ~15;
        const int fh = (spec.height + 15) & ~15;
        std::memset(p.y, luma(frame), size_t(fw) * fh);
        std::memset(p.cb, cb, size_t(fw / 2) * (fh / 2));
        std::memset(p.cr, cr, size_t(fw / 2) * (fh / 2));
    });
}

} // namespace kx::videogen
