#pragma once
// One clip of the video kit: its stream, a bounded queue of converted frames filled by the kit's worker
// thread, and the clock that decides which frame is due.

#include "platform/VideoKit.h"
#include "platform/theora/TheoraStream.h"
#include "platform/theora/VorbisTrack.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kx::platform {

class CVideoClip final : public IVideoClip {
public:
    static constexpr int kDefaultQueue = 4;

    // Opens the stream and reads its headers and duration; Ok() tells whether that worked.
    CVideoClip(std::unique_ptr<IVideoDataSource> source, int queueSize);
    ~CVideoClip();
    CVideoClip(const CVideoClip&) = delete;
    CVideoClip& operator=(const CVideoClip&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    float GetDuration() const override { return m_duration; }
    float GetTimePosition() const override;
    bool IsDone() const override;

    IVideoTimer* GetTimer() const override { return m_timer; }
    void SetTimer(IVideoTimer* timer) override { m_timer = timer ? timer : &m_ownTimer; }
    void SetAudioInterface(std::unique_ptr<IVideoAudioInterface> audio) { m_audio = std::move(audio); }
    IVideoAudioInterface* GetAudioInterface() const override { return m_audio.get(); }

    const VideoFrame* GetNextFrame() override;
    void PopFrame() override;

    // Worker side: decodes one frame into the queue (and the sound read with it); false when there was nothing
    // to do.
    bool DecodeStep();
    bool WantsFrames() const;
    // The sound track's layout, when the file has one.
    bool HasAudio() const override { return m_audioTrack.Found(); }
    int GetAudioChannels() const { return m_audioTrack.Channels(); }
    int GetAudioRate() const { return m_audioTrack.Rate(); }
    int GetQueuedCount() const override;

private:
    std::unique_ptr<IVideoDataSource> m_source;
    CVorbisTrack m_audioTrack; // before the stream, which feeds it
    CTheoraStream m_stream;
    bool m_ok = false;
    std::string m_error;
    int m_width = 0;
    int m_height = 0;
    float m_duration = 0;
    size_t m_queueSize;
    CVideoTimer m_ownTimer;
    IVideoTimer* m_timer = &m_ownTimer;
    std::unique_ptr<IVideoAudioInterface> m_audio;

    mutable std::mutex m_lock;
    std::deque<VideoFrame> m_queue;
    std::vector<VideoFrame> m_spare; // frames handed back, kept for their buffers
    bool m_ended = false;
};

} // namespace kx::platform
