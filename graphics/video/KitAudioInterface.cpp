/*
 * Carries decoded sound from a clip to an output stream and gives the clip its time. InsertData
 * interleaves samples into a buffer of one second, which Flush submits when it is full or when
 * asked. With a stream, Update takes the time from the stream's position, so the picture follows
 * what is heard; otherwise it adds the elapsed seconds.
 */
#include "graphics/video/KitAudioInterface.h"

#include "graphics/video/VideoPlayer.h"
#include "graphics/video/VideoSound.h"

#include <algorithm>

namespace kx::graphics {

// Channels and rate are raised to at least 1, and the buffer is sized from those members, so they
// must stay declared before it. Stereo at 44100 gives 88200 floats.
CKitAudioInterface::CKitAudioInterface(platform::IVideoClip& clip, int channels, int rate)
    : m_clip(clip), m_channels(std::max(1, channels)), m_rate(std::max(1, rate)),
      m_buffer(size_t(m_channels) * size_t(m_rate)), m_volume(CVideoPlayer::GetVideoVolume())
{
    if (IVideoSound* sound = IVideoSound::Get())
        m_stream = sound->OpenStream(m_rate, m_channels);
    if (m_stream) {
        IVideoSound::Get()->SetStreamVolume(m_stream, m_volume);
        IVideoSound::Get()->StartStream(m_stream);
        clip.SetTimer(this);
    }
}

CKitAudioInterface::~CKitAudioInterface()
{
    // The clip was given this object as its timer only when a stream opened, so it is taken back
    // under the same condition.
    if (m_stream) {
        if (IVideoSound* sound = IVideoSound::Get())
            sound->CloseStream(m_stream);
        m_clip.SetTimer(nullptr);
    }
}

void CKitAudioInterface::InsertData(const float* const* channels, int sampleCount)
{
    if (!m_stream)
        return;
    for (int i = 0; i < sampleCount; ++i) {
        for (int c = 0; c < m_channels; ++c)
            m_buffer[m_filled++] = channels[c][i];
        // The size is a multiple of the channel count, so whole sample groups fill the buffer
        // exactly.
        if (m_filled == m_buffer.size())
            Flush();
    }
}

void CKitAudioInterface::Flush()
{
    if (m_stream && m_filled) {
        // The count is per channel: 88200 floats in stereo are submitted as 44100.
        if (IVideoSound* sound = IVideoSound::Get())
            sound->SubmitSamples(m_stream, m_buffer.data(), int(m_filled / size_t(m_channels)));
    }
    m_filled = 0;
}

void CKitAudioInterface::Update(float seconds)
{
    IVideoSound* sound = IVideoSound::Get();
    if (m_stream && sound) {
        // Volume changes are picked up here by comparison, as nothing announces them.
        if (m_volume != CVideoPlayer::GetVideoVolume()) {
            m_volume = CVideoPlayer::GetVideoVolume();
            sound->SetStreamVolume(m_stream, m_volume);
        }
        m_clock.Seek(float(sound->GetStreamPosition(m_stream)));
    } else {
        m_clock.Update(seconds);
    }
    const float duration = m_clip.GetDuration();
    // A clip without a positive duration is not held at an end.
    if (duration > 0 && m_clock.GetTime() > duration)
        m_clock.Seek(duration);
}

void CKitAudioInterface::Pause()
{
    if (m_stream)
        if (IVideoSound* sound = IVideoSound::Get())
            sound->PauseStream(m_stream);
    if (!m_clock.IsPaused())
        m_clock.Pause();
}

void CKitAudioInterface::Play()
{
    if (m_stream)
        if (IVideoSound* sound = IVideoSound::Get())
            sound->StartStream(m_stream);
    if (m_clock.IsPaused())
        m_clock.Play();
}

void CKitAudioInterface::Seek(float seconds)
{
    if (m_stream)
        if (IVideoSound* sound = IVideoSound::Get())
            sound->SeekStream(m_stream, seconds);
    m_clock.Seek(seconds);
}

} // namespace kx::graphics
