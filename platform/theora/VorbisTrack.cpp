/*
 * Decodes the Vorbis track that shares a file with the video. TakePage looks for a beginning page
 * that holds a Vorbis identification header, then queues the pages with its serial number; Decode
 * drains their packets, first three headers, then sound. Rewind drops queued data and decoder
 * state, so the headers are read anew. m_found and m_decoding tell which library structures are
 * live and need clearing.
 */
#include "platform/theora/VorbisTrack.h"

namespace kx::platform {

CVorbisTrack::~CVorbisTrack()
{
    if (!m_found)
        return;
    // The block and the decoder state go before m_info, which the decoder state points to.
    if (m_decoding) {
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
    }
    vorbis_comment_clear(&m_comment);
    vorbis_info_clear(&m_info);
    ogg_stream_clear(&m_stream);
}

void CVorbisTrack::ClearDecoder()
{
    if (m_decoding) {
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
        m_decoding = false;
    }
    vorbis_comment_clear(&m_comment);
    vorbis_info_clear(&m_info);
    // Left initialised rather than just cleared, since the next header packets are read into them.
    // Resetting m_headers also gives a track silenced by a damaged header another try.
    vorbis_info_init(&m_info);
    vorbis_comment_init(&m_comment);
    m_headers = 0;
}

void CVorbisTrack::TakePage(ogg_page& page)
{
    if (m_found) {
        if (ogg_page_serialno(&page) == m_serial)
            ogg_stream_pagein(&m_stream, &page);
        return;
    }
    if (!ogg_page_bos(&page))
        return;
    ogg_stream_state trial;
    ogg_stream_init(&trial, ogg_page_serialno(&page));
    ogg_packet packet;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    // The packet is only peeked at, so it stays queued and Decode later reads it as the first
    // header.
    const bool vorbis = ogg_stream_pagein(&trial, &page) == 0 && ogg_stream_packetpeek(&trial, &packet) == 1 &&
                        vorbis_synthesis_idheader(&packet) &&
                        vorbis_synthesis_headerin(&info, &comment, &packet) == 0 && info.channels > 0 && info.rate > 0;
    if (vorbis) {
        m_found = true;
        m_serial = ogg_page_serialno(&page);
        m_channels = info.channels;
        m_rate = int(info.rate);
        // The plain copy hands the buffers of trial to m_stream, which is why trial is cleared
        // only in the other branch.
        m_stream = trial;
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    } else {
        ogg_stream_clear(&trial);
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

void CVorbisTrack::Rewind()
{
    if (!m_found)
        return;
    ogg_stream_reset(&m_stream);
    ClearDecoder();
}

void CVorbisTrack::Decode(IVideoAudioInterface* audio)
{
    if (!m_found)
        return;
    ogg_packet packet;
    int got;
    while ((got = ogg_stream_packetout(&m_stream, &packet)) != 0) {
        // A negative result marks a gap in the data; the packets after it can still be read.
        if (got < 0)
            continue;
        if (m_headers < 3) {
            if (vorbis_synthesis_headerin(&m_info, &m_comment, &packet) != 0) {
                // A damaged header: the track stays silent.
                m_headers = 4;
                continue;
            }
            // The channel count must match the one announced in TakePage, for which the audio
            // interface was created.
            if (++m_headers == 3 && m_info.channels == m_channels && vorbis_synthesis_init(&m_dsp, &m_info) == 0) {
                vorbis_block_init(&m_dsp, &m_block);
                m_decoding = true;
            }
            continue;
        }
        if (!m_decoding || vorbis_synthesis(&m_block, &packet) != 0 || vorbis_synthesis_blockin(&m_dsp, &m_block) != 0)
            continue;
        float** pcm = nullptr;
        int samples;
        while ((samples = vorbis_synthesis_pcmout(&m_dsp, &pcm)) > 0) {
            if (audio)
                audio->InsertData(pcm, samples);
            // Tells the decoder the samples are used up. Without it, pcmout would return the same
            // ones and the loop would not end, so it runs even with no audio interface.
            vorbis_synthesis_read(&m_dsp, samples);
        }
    }
}

} // namespace kx::platform
