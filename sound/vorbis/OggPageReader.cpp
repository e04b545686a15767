/*
 * Feeds an attached memory block to libogg and hands out its pages and packets. NextPage pulls
 * bytes from the block through a callback and frames one page; NextPacket puts pages into m_stream
 * until a whole packet comes out. Page framing and packet framing keep separate state, so after
 * SetPosition the old packets stay in m_stream until ResetStream. The block is neither owned nor
 * freed here.
 */
#include "sound/vorbis/OggPageReader.h"

#include "core/diag/Logger.h"

#include <algorithm>
#include <cstring>

namespace kx::sound {

COggPageReader::COggPageReader(uint32_t feedSize) : m_feedSize(feedSize ? feedSize : 1)
{
    ogg_stream_init(&m_stream, 0);
}

COggPageReader::~COggPageReader() { ogg_stream_clear(&m_stream); }

void COggPageReader::Attach(const uint8_t* data, uint32_t size, int serial)
{
    Detach();
    // Detach returns early when no block is attached, so the stream state is rebuilt here in
    // either case. Initialising without the clear would leak the buffers from the constructor or
    // the previous Attach.
    ogg_stream_clear(&m_stream);
    ogg_stream_init(&m_stream, serial);
    m_pages.Reset();
    m_page = {};
    m_serialUnknown = serial == -1;
    m_data = data;
    m_size = data ? size : 0;
    m_position = 0;
    m_allFed = false;
}

void COggPageReader::Detach()
{
    if (!m_data)
        return;
    m_pages.Reset();
    ogg_stream_reset(&m_stream);
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    m_allFed = false;
}

bool COggPageReader::SetPosition(uint32_t offset)
{
    if (!m_data || offset > m_size)
        return false;
    m_position = offset;
    m_pages.Reset();
    m_allFed = false;
    return true;
}

void COggPageReader::ResetStream() { ogg_stream_reset(&m_stream); }

bool COggPageReader::NextPage()
{
    if (!m_data)
        return false;
    const bool got = m_pages.Next(m_page, m_feedSize, [this](char* buffer, uint32_t capacity) {
        // At the end of the block this gives 0 bytes. m_position never passes m_size, so the
        // subtraction cannot wrap.
        const uint32_t count = std::min(capacity, m_size - m_position);
        std::memcpy(buffer, m_data + m_position, count);
        m_position += count;
        return count;
    });
    if (!got)
        m_allFed = true;
    return got;
}

bool COggPageReader::NextPacket(ogg_packet& packet)
{
    if (!m_data)
        return false;
    for (;;) {
        const int result = ogg_stream_packetout(&m_stream, &packet);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // a gap in the data: take the next packet
        for (;;) {
            if (!NextPage())
                return false;
            // Resetting the serial also drops unfinished packets, so it is done only when the
            // serial really changes.
            if (m_serialUnknown && ogg_page_serialno(&m_page) != m_stream.serialno)
                ogg_stream_reset_serialno(&m_stream, ogg_page_serialno(&m_page));
            if (ogg_page_serialno(&m_page) != m_stream.serialno)
                continue;
            if (ogg_stream_pagein(&m_stream, &m_page) != 0) {
                KX_LOG("sound", diag::LogWarning, "ogg_stream_pagein failed");
                continue;
            }
            break;
        }
    }
}

} // namespace kx::sound
