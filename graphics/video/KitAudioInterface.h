#pragma once
// A kit clip's sound and clock: decoded samples go, interleaved, into an output stream of the audio back end
// at the video volume, and the clock follows the stream's position. Without a stream (this system's back
// end opens none) the samples are dropped and the clip runs on the kit's own clock.

#include "platform/VideoKit.h"

#include <vector>

namespace kx::graphics {

class CKitAudioInterface : public platform::IVideoAudioInterface, public platform::IVideoTimer {
public:
    CKitAudioInterface(platform::IVideoClip& clip, int channels, int rate);
    ~CKitAudioInterface() override;
    CKitAudioInterface(const CKitAudioInterface&) = delete;
    CKitAudioInterface& operator=(const CKitAudioInterface&) = delete;

    bool HasStream() const { return m_stream != nullptr; }

    void InsertData(const float* const* channels, int sampleCount) override;
    void Flush() override;

    float GetTime() const override { return m_clock.GetTime(); }
    void Update(float seconds) override;
    void Pause() override;
    void Play() override;
    bool IsPaused() const override { return m_clock.IsPaused(); }
    void Stop() override { m_clock.Stop(); }
    void Seek(float seconds) override;

private:
    platform::IVideoClip& m_clip;
    int m_channels;
    int m_rate;
    std::vector<float> m_buffer; // one second of interleaved samples
    size_t m_filled = 0;         // floats in the buffer
    void* m_stream = nullptr;
    float m_volume = 1.0f;
    platform::CVideoTimer m_clock;
};

} // namespace kx::graphics
