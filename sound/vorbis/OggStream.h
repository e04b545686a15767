#pragma once
// One Ogg Vorbis sound file of the virtual file system decoded on demand into interleaved signed 16-bit
// PCM: read, rewind, seek to a time and measure the duration. Mono and stereo only.

#include "core/files/ContentFile.h"
#include "sound/vorbis/OggPageReader.h"

#include <vorbis/codec.h>

#include <cstdint>
#include <string>

namespace kx::sound {

class COggStream {
public:
    explicit COggStream(uint32_t feedSize);
    ~COggStream();
    COggStream(const COggStream&) = delete;
    COggStream& operator=(const COggStream&) = delete;

    // False, with the stream closed, for a missing file, one that is not Vorbis or has more than two channels.
    bool Open(const std::string& path);
    // The same over bytes the caller keeps alive while the stream is open.
    bool OpenMemory(const uint8_t* data, uint32_t size);
    void Close();
    bool IsOpen() const { return m_fileData != nullptr; }
    bool IsEnd() const { return !IsOpen() || m_endReached; }
    bool Rewind();
    // Bytes written (always even); with a null buffer the samples are skipped.
    uint32_t Read(void* buffer, uint32_t bytes);
    bool SeekToTime(double seconds);
    double GetDuration() const;
    uint32_t GetRate() const { return m_rate; }
    bool IsStereo() const { return m_stereo; }
    int GetChannels() const { return m_stereo ? 2 : 1; }

    static constexpr const char* SeekFailedText = "Audio seek to time failed.";

private:
    bool InitStream();
    void ResetCodec();

    COggPageReader m_reader;
    core::CContentFile m_file;
    const uint8_t* m_fileData = nullptr;
    uint32_t m_fileSize = 0;
    uint32_t m_feedSize;
    bool m_endReached = false;
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    bool m_infoReady = false;
    bool m_synthesisReady = false;
    bool m_blockReady = false;
    uint32_t m_rate = 0;
    bool m_stereo = false;
};

} // namespace kx::sound
