#pragma once
// The Vorbis sound track beside a clip's Theora stream: found among the stream-beginning pages, fed the
// pages of its serial number, decoded into floats for the clip's audio interface.

#include "platform/VideoKit.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace kx::platform {

class CVorbisTrack {
public:
    CVorbisTrack() = default;
    ~CVorbisTrack();
    CVorbisTrack(const CVorbisTrack&) = delete;
    CVorbisTrack& operator=(const CVorbisTrack&) = delete;

    // Every page read, in file order; the first stream-beginning page of a Vorbis stream makes the track.
    void TakePage(ogg_page& page);
    // The file is read again from its start.
    void Rewind();
    bool Found() const { return m_found; }
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    // Decodes what the pages so far hold and hands it to audio (null: decoded and dropped).
    void Decode(IVideoAudioInterface* audio);

private:
    void ClearDecoder();

    bool m_found = false;
    int m_serial = 0;
    int m_channels = 0;
    int m_rate = 0;
    ogg_stream_state m_stream{};
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    int m_headers = 0;
    bool m_decoding = false;
};

} // namespace kx::platform
