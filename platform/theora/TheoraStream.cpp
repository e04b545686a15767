/*
 * Pulls Ogg pages from a data source, feeds them to one Theora logical stream and decodes its
 * packets into frames. Open must succeed first: it picks the stream, reads the headers and creates
 * the decoder that NextFrame, GetFrame and Restart depend on. NextFrame takes packets already
 * buffered and pumps in another page only when none is complete. Restart and ScanLastPage move the
 * shared source's read position, so both end with the stream set up again from the start of the
 * file.
 */
#include "platform/theora/TheoraStream.h"

#include <memory>

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

namespace kx::platform {

namespace {
constexpr uint32_t kScanStep = 4096;
constexpr int kScanWindows = 16;
} // namespace

// 5000 bytes round up to 8192 and give chunks of 1024; an empty file gives 1, never 0. The early
// return for long files also keeps the cast to 32 bits from cutting off a large length.
uint32_t CTheoraStream::ChunkSizeFor(uint64_t length)
{
    if (length >= 65536)
        return kMaxChunk;
    return std::max<uint32_t>(1, std::bit_ceil(uint32_t(std::max<uint64_t>(length, 1))) / 8);
}

// The stream comes back unopened and keeps a reference to the source, which must outlive it.
std::unique_ptr<IVideoPictureStream> CreatePictureStream(IVideoDataSource& source)
{
    auto stream = std::make_unique<CTheoraStream>(source);
    stream->SetChunkSize(CTheoraStream::ChunkSizeFor(source.Size()));
    return stream;
}

CTheoraStream::CTheoraStream(IVideoDataSource& source) : m_source(source)
{
    th_info_init(&m_info);
    th_comment_init(&m_comment);
}

CTheoraStream::~CTheoraStream()
{
    if (m_decoder)
        th_decode_free(m_decoder);
    th_setup_free(m_setup);
    // The stream state is initialised only once Open has found a Theora stream; before that there
    // is nothing valid to clear.
    if (m_haveStream)
        ogg_stream_clear(&m_stream);
    th_comment_clear(&m_comment);
    th_info_clear(&m_info);
}

bool CTheoraStream::ReadPage(ogg_page& page)
{
    return m_pages.Next(page, m_chunk,
                        [this](char* buffer, uint32_t capacity) { return m_source.Read(buffer, capacity); });
}

void CTheoraStream::TakePage(ogg_page& page)
{
    if (m_observer)
        m_observer(page);
    // Pages of other streams are refused by the stream state, which is what we want.
    ogg_stream_pagein(&m_stream, &page);
}

bool CTheoraStream::PumpPage()
{
    ogg_page page;
    if (!ReadPage(page))
        return false;
    TakePage(page);
    return true;
}

bool CTheoraStream::Open(std::string& error)
{
    ogg_page page;
    ogg_packet packet;
    int headers = 0;
    // Stream-beginning pages come first; the first page that begins none ends the search.
    for (;;) {
        if (!ReadPage(page)) {
            error = m_haveStream ? "the file ends inside the Theora headers" : "no Theora stream in the file";
            return false;
        }
        if (m_observer)
            m_observer(page);
        if (!ogg_page_bos(&page)) {
            // This page is already read and may carry the next header packets, so it must go in
            // here. TakePage would show it to the observer a second time.
            if (m_haveStream)
                ogg_stream_pagein(&m_stream, &page);
            break;
        }
        // The first Theora stream wins; later beginning pages only reach the observer.
        if (m_haveStream)
            continue;
        // Each candidate is tried in its own stream state, since the kind of stream shows only
        // when its first packet parses as a Theora header.
        ogg_stream_state trial;
        ogg_stream_init(&trial, ogg_page_serialno(&page));
        if (ogg_stream_pagein(&trial, &page) == 0 && ogg_stream_packetout(&trial, &packet) == 1 &&
            th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) > 0) {
            // The plain copy hands the trial's buffers over to the member, so the trial must not
            // be cleared on this path.
            m_stream = trial;
            m_haveStream = true;
            headers = 1;
        } else {
            ogg_stream_clear(&trial);
        }
    }
    if (!m_haveStream) {
        error = "no Theora stream in the file";
        return false;
    }
    // Theora has three header packets, and the first was consumed during the search. A gap in the
    // data is fatal here, whereas NextFrame carries on past one.
    while (headers < 3) {
        const int got = ogg_stream_packetout(&m_stream, &packet);
        if (got < 0) {
            error = "the Theora headers are damaged";
            return false;
        }
        if (got > 0) {
            if (th_decode_headerin(&m_info, &m_comment, &m_setup, &packet) <= 0) {
                error = "the Theora headers are damaged";
                return false;
            }
            ++headers;
            continue;
        }
        if (!PumpPage()) {
            error = "the file ends inside the Theora headers";
            return false;
        }
    }
    // The coded frame gets 16 more than the picture limit because its sides are multiples of 16: a
    // height of 1080 is coded as 1088. The picture must lie wholly inside the coded frame, as
    // GetFrame passes its offset and size on unchecked.
    if (m_info.pic_width == 0 || m_info.pic_height == 0 || m_info.pic_width > kMaxSide ||
        m_info.pic_height > kMaxSide || m_info.frame_width > kMaxSide + 16 || m_info.frame_height > kMaxSide + 16 ||
        m_info.pic_x + m_info.pic_width > m_info.frame_width ||
        m_info.pic_y + m_info.pic_height > m_info.frame_height) {
        error = "the picture size " + std::to_string(m_info.pic_width) + "x" + std::to_string(m_info.pic_height) +
                " is not supported";
        return false;
    }
    m_decoder = th_decode_alloc(&m_info, m_setup);
    if (!m_decoder) {
        error = "the Theora decoder refused the headers";
        return false;
    }
    return true;
}

CTheoraStream::Step CTheoraStream::NextFrame()
{
    if (!m_decoder)
        return Step::End;
    ogg_packet packet;
    for (;;) {
        const int got = ogg_stream_packetout(&m_stream, &packet);
        if (got > 0) {
            if (th_packet_isheader(&packet))
                continue;
            ogg_int64_t granule = -1;
            const int result = th_decode_packetin(m_decoder, &packet, &granule);
            // The bad packet is already consumed, so another call goes on with the one after it,
            // and the frame index stays as it was.
            if (result < 0)
                return Step::Rejected;
            // The granule position gives the exact index even after lost packets; counting up is
            // the fallback when there is none.
            if (granule >= 0)
                m_frameIndex = th_granule_frame(m_decoder, granule);
            else
                ++m_frameIndex;
            return Step::Frame;
        }
        if (got == 0 && !PumpPage())
            return Step::End;
    }
}

// Fails until a frame has been decoded, also after a Restart. The planes are the decoder's own
// buffers, valid only until it decodes again, and cover the whole coded frame; the picture offset
// and size tell which part to show.
bool CTheoraStream::GetFrame(YuvFrame& frame)
{
    th_ycbcr_buffer planes;
    if (!m_decoder || m_frameIndex < 0 || th_decode_ycbcr_out(m_decoder, planes) != 0)
        return false;
    for (int i = 0; i < 3; ++i)
        frame.planes[i] = {planes[i].width, planes[i].height, planes[i].stride, planes[i].data};
    frame.picX = int(m_info.pic_x);
    frame.picY = int(m_info.pic_y);
    frame.width = int(m_info.pic_width);
    frame.height = int(m_info.pic_height);
    return true;
}

// At 30000/1001 frames per second, frame 30 starts at 30 * 1000 * 1001 / 30000 = 1001 ms. Times
// too large for 32 bits stay at the maximum instead of wrapping.
uint32_t CTheoraStream::TimeOfFrameMs(int64_t index) const
{
    if (index < 0 || m_info.fps_numerator == 0)
        return 0;
    const double ms = double(index) * 1000.0 * m_info.fps_denominator / m_info.fps_numerator;
    return ms >= double(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max() : uint32_t(ms);
}

// Rounded down, so adding lengths up drifts: at 30000/1001 a frame counts 33 ms and thirty make
// 990, not 1001. TimeOfFrameMs gives exact positions.
uint32_t CTheoraStream::FrameLengthMs() const
{
    if (m_info.fps_numerator == 0 || m_info.fps_denominator == 0)
        return 0;
    return uint32_t(1000.0 / m_info.fps_numerator * m_info.fps_denominator);
}

double CTheoraStream::FramesPerSecond() const
{
    return m_info.fps_denominator ? double(m_info.fps_numerator) / m_info.fps_denominator : 0.0;
}

// Peeks before taking, so the first packet that is not a header stays queued for NextFrame.
bool CTheoraStream::SkipHeaders()
{
    ogg_packet packet;
    for (;;) {
        const int got = ogg_stream_packetpeek(&m_stream, &packet);
        if (got > 0) {
            if (!th_packet_isheader(&packet))
                return true;
            ogg_stream_packetout(&m_stream, &packet);
        } else if (got == 0 && !PumpPage()) {
            return false;
        }
        if (got < 0)
            ogg_stream_packetout(&m_stream, &packet); // step over the hole
    }
}

// The new decoder is built from the header data kept since Open, which is why the setup is not
// freed there. Buffered pages and packets must be dropped before reading resumes, or old data
// would mix with the start of the file. If no decoder can be made, the stream counts as closed and
// NextFrame reports the end.
bool CTheoraStream::Restart()
{
    if (!m_decoder)
        return false;
    th_decode_free(m_decoder);
    m_decoder = th_decode_alloc(&m_info, m_setup);
    m_pages.Reset();
    ogg_stream_reset(&m_stream);
    m_source.Seek(0);
    if (m_rewound)
        m_rewound();
    m_frameIndex = -1;
    return m_decoder && SkipHeaders();
}

// Needs an opened stream. Each try rereads a longer tail of the file: with 10000 bytes the windows
// are 4096, 8192 and then all 10000, where it stops.
uint32_t CTheoraStream::ScanLastPage(int64_t& frameIndex)
{
    frameIndex = -1;
    const uint64_t size = m_source.Size();
    const int serial = m_stream.serialno;
    std::vector<char> window;
    for (int k = 1; k <= kScanWindows && frameIndex < 0; ++k) {
        const uint64_t length = std::min<uint64_t>(size, uint64_t(k) * kScanStep);
        window.resize(length);
        m_source.Seek(size - length);
        uint64_t have = 0;
        while (have < length) {
            const uint32_t got = m_source.Read(window.data() + have, uint32_t(length - have));
            if (got == 0)
                break;
            have += got;
        }
        // A separate page reader keeps the tail's bytes out of the stream's own buffer and its
        // pages away from the observer.
        COggPages pages;
        pages.Feed(window.data(), size_t(have));
        ogg_page page;
        while (pages.Next(page)) {
            // A granule position of -1 marks a page on which no packet ends. Later matches
            // overwrite earlier ones, so the last page in the window counts.
            if (ogg_page_serialno(&page) == serial && ogg_page_granulepos(&page) >= 0)
                frameIndex = th_granule_frame(m_decoder, ogg_page_granulepos(&page));
        }
        if (length == size)
            break;
    }
    // Restart sets the member index back to -1, so the time is worked out from the index found by
    // the scan.
    Restart();
    return TimeOfFrameMs(frameIndex);
}

} // namespace kx::platform
