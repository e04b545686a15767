#pragma once
// One Theora stream read from a data source: the Ogg pages fed in chunks, the three headers, then frame after
// frame, a rewind to the first frame, and the time of the stream's last page near the end of the file.
// Streams of other kinds in the same file are skipped, or handed page by page to an observer.

#include "platform/OggPages.h"
#include "platform/VideoKit.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <functional>
#include <string>

namespace kx::platform {

class CTheoraStream final : public IVideoPictureStream {
public:
    // Larger pictures are refused: their buffers would not fit a texture anyway.
    static constexpr int kMaxSide = 4096;
    static constexpr uint32_t kMaxChunk = 32768;
    // Bytes per read for a file: an eighth of the smallest power of two not below a short file's length.
    static uint32_t ChunkSizeFor(uint64_t length);

    explicit CTheoraStream(IVideoDataSource& source);
    ~CTheoraStream() override;
    CTheoraStream(const CTheoraStream&) = delete;
    CTheoraStream& operator=(const CTheoraStream&) = delete;

    void SetChunkSize(uint32_t bytes) { m_chunk = bytes ? bytes : 1; }
    // Sees every page read (also those of other streams), in file order.
    void SetPageObserver(std::function<void(ogg_page&)> observer) { m_observer = std::move(observer); }
    // Told when the file is about to be read again from its start.
    void SetRewindObserver(std::function<void()> observer) { m_rewound = std::move(observer); }

    // Finds the Theora stream and reads its headers; on failure error says why.
    bool Open(std::string& error) override;
    bool IsOpen() const { return m_decoder != nullptr; }

    Step NextFrame() override;
    // The picture of the last decoded frame.
    bool GetFrame(YuvFrame& frame) override;
    // Index of the last decoded frame (-1 before the first) and its start in milliseconds.
    int64_t FrameIndex() const override { return m_frameIndex; }
    uint32_t FrameTimeMs() const override { return TimeOfFrameMs(m_frameIndex); }
    uint32_t TimeOfFrameMs(int64_t index) const;
    // One frame's length in milliseconds; 0 when the stream gives no frame rate.
    uint32_t FrameLengthMs() const override;
    double FramesPerSecond() const;

    // Back to the start: the decoder starts again and the headers are passed over.
    bool Restart() override;
    // The start time and index of the last frame that a page of this stream ends in within the file's last
    // k x 4096 bytes (k up to 16, the first window with such a page wins); time 0 and index -1 when none.
    // Leaves the stream rewound.
    uint32_t ScanLastPage(int64_t& frameIndex) override;

    int Width() const override { return int(m_info.pic_width); }
    int Height() const override { return int(m_info.pic_height); }

private:
    // The next page of the file, whatever its stream; false at the end of the data.
    bool ReadPage(ogg_page& page);
    // Takes the next complete page into the stream; false at the end of the data.
    bool PumpPage();
    void TakePage(ogg_page& page);
    bool SkipHeaders();

    IVideoDataSource& m_source;
    uint32_t m_chunk = kMaxChunk;
    std::function<void(ogg_page&)> m_observer;
    std::function<void()> m_rewound;
    COggPages m_pages;
    ogg_stream_state m_stream;
    bool m_haveStream = false;
    th_info m_info;
    th_comment m_comment;
    th_setup_info* m_setup = nullptr;
    th_dec_ctx* m_decoder = nullptr;
    int64_t m_frameIndex = -1;
};

} // namespace kx::platform
