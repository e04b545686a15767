#include "sound/openal/OpenALChannel.h"

#include "sound/openal/ALCheck.h"

#include "sound/openal/OpenALPool.h"

#include <AL/al.h>
#include <AL/alext.h>

#include <cmath>
#include <numbers>

namespace kx::sound {

using Scope = core::CCriticalSection::CScope;

COpenALChannel::COpenALChannel() : m_decoder(std::make_unique<COggStream>(ChunkSize)) {}

COpenALChannel::~COpenALChannel() { DeleteDeviceObjects(); }

void COpenALChannel::CreateDeviceObjects()
{
    if (m_hasDeviceObjects)
        return;
    alGenSources(1, &m_source);
    KX_AL_CHECK();
    alGenBuffers(BufferCount, m_buffers);
    KX_AL_CHECK();
    m_hasDeviceObjects = true;
    m_nextBuffer = -1;
}

void COpenALChannel::DeleteDeviceObjects()
{
    if (!m_hasDeviceObjects)
        return;
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    KX_AL_CHECK();
    alDeleteBuffers(BufferCount, m_buffers);
    KX_AL_CHECK();
    m_source = 0;
    m_hasDeviceObjects = false;
    m_nextBuffer = -1;
}

bool COpenALChannel::Open(const std::string& path)
{
    Scope lock(m_lock);
    Close();
    m_timeOffset = 0;
    m_looping = false;
    return m_decoder->Open(path);
}

void COpenALChannel::Close()
{
    Scope lock(m_lock);
    if (!IsBusy())
        return;
    StopLocked();
    m_decoder->Close();
    m_timeOffset = 0;
    m_resumeAfterReset = false;
}

int COpenALChannel::Format() const { return m_decoder->IsStereo() ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

uint32_t COpenALChannel::FillChunk(uint8_t* block, uint32_t size)
{
    if (!m_decoder->IsOpen())
        return 0;
    if (!m_looping && m_decoder->IsEnd())
        return 0;
    uint32_t n = m_decoder->Read(block, size);
    bool rewound = false;
    while (n == 0) {
        if (!m_looping || rewound || !m_decoder->IsEnd())
            return 0;
        if (!m_decoder->Rewind())
            return 0;
        rewound = true;
        n = m_decoder->Read(block, size);
    }
    return n;
}

void COpenALChannel::Start()
{
    Scope lock(m_lock);
    StartLocked(true);
}

void COpenALChannel::StartLocked(bool play)
{
    if (m_state != Stopped || !m_hasDeviceObjects || !IsBusy())
        return;
    const int format = Format();
    // A stopped source counts every queued buffer as processed, so the refill thread would stream the whole
    // file through a channel that waits paused: it waits in the initial state instead.
    if (!play) {
        alSourceRewind(m_source);
        KX_AL_CHECK();
    }
    m_nextBuffer = 0;
    uint8_t chunk[ChunkSize];
    for (int i = 0; i < BufferCount; ++i) {
        const uint32_t n = FillChunk(chunk, ChunkSize);
        if (n == 0) {
            if (i == 0) {
                m_nextBuffer = -1;
                return;
            }
            break;
        }
        alBufferData(m_buffers[i], format, chunk, ALsizei(n), ALsizei(m_decoder->GetRate()));
        KX_AL_CHECK();
        alSourceQueueBuffers(m_source, 1, &m_buffers[i]);
        KX_AL_CHECK();
    }
    alSourcef(m_source, AL_GAIN, m_gain);
    ApplyBalanceLocked();
    if (!play) {
        // Queued but never played: the source waits in its initial state until Resume plays it.
        m_state = Paused;
        return;
    }
    alSourcePlay(m_source);
    KX_AL_CHECK();
    m_state = Playing;
}

void COpenALChannel::Pause()
{
    Scope lock(m_lock);
    if (m_state != Playing || !m_hasDeviceObjects)
        return;
    alSourcePause(m_source);
    KX_AL_CHECK();
    m_state = Paused;
}

void COpenALChannel::Resume()
{
    Scope lock(m_lock);

    if (m_state != Paused || !m_hasDeviceObjects)
        return;
    alSourcePlay(m_source);
    KX_AL_CHECK();
    m_state = Playing;
}

void COpenALChannel::Stop()
{
    Scope lock(m_lock);
    StopLocked();
}

void COpenALChannel::StopLocked()
{
    m_state = Stopped;
    if (m_hasDeviceObjects) {
        alSourceStop(m_source);
        KX_AL_CHECK();
        // Detaching the buffer list of a stopped source unqueues exactly what is queued, whatever the ring
        // index says.
        alSourcei(m_source, AL_BUFFER, 0);
        KX_AL_CHECK();
    }
    m_nextBuffer = -1;
    m_timeOffset = 0;
}

void COpenALChannel::Refill()
{
    Scope lock(m_lock);
    if (!m_hasDeviceObjects || m_nextBuffer == -1 || !IsBusy())
        return;
    ALint processed = 0;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    KX_AL_CHECK();
    if (processed <= 0)
        return;
    const int format = Format();
    const double bytesPerSecond = double(m_decoder->GetChannels()) * 2.0 * m_decoder->GetRate();
    int refilled = 0;
    uint8_t chunk[ChunkSize];
    for (int i = 0; i < processed && i < BufferCount; ++i) {
        ALuint buffer = m_buffers[m_nextBuffer];
        ALint size = 0;
        alGetBufferi(buffer, AL_SIZE, &size);
        KX_AL_CHECK();
        if (bytesPerSecond > 0)
            m_timeOffset += double(size) / bytesPerSecond;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        KX_AL_CHECK();
        m_nextBuffer = (m_nextBuffer + 1) % BufferCount;
        const uint32_t n = FillChunk(chunk, ChunkSize);
        if (n > 0) {
            alBufferData(buffer, format, chunk, ALsizei(n), ALsizei(m_decoder->GetRate()));
            KX_AL_CHECK();
            alSourceQueueBuffers(m_source, 1, &buffer);
            KX_AL_CHECK();
            ++refilled;
        } else if (m_looping) {
            // A looping stream that cannot start again: the channel ends here.
            m_state = Stopped;
            return;
        }
    }
    if (refilled > 0 && m_state == Playing) {
        ALint sourceState = 0;
        alGetSourcei(m_source, AL_SOURCE_STATE, &sourceState);
        if (sourceState == AL_STOPPED)
            alSourcePlay(m_source); // ran dry before this refill
    }
}

void COpenALChannel::CheckEnd()
{
    Scope lock(m_lock);
    if (m_looping || !m_hasDeviceObjects || m_state == Stopped)
        return;
    ALint sourceState = 0;
    alGetSourcei(m_source, AL_SOURCE_STATE, &sourceState);
    KX_AL_CHECK();
    if (sourceState == AL_STOPPED && m_decoder->IsEnd())
        m_state = Stopped;
}

void COpenALChannel::SetLooping(bool looping)
{
    Scope lock(m_lock);
    m_looping = looping;
}

bool COpenALChannel::SetGain(float gain)
{
    // Under the lock: the device-change thread replaces the source.
    Scope lock(m_lock);
    m_gain = gain;
    if (!m_hasDeviceObjects)
        return true;
    alSourcef(m_source, AL_GAIN, gain);
    return KX_AL_CHECK();
}

void COpenALChannel::SetBalance(float balance)
{
    Scope lock(m_lock);
    balance = std::fmin(1.0f, std::fmax(-1.0f, balance));
    if (balance == m_balance)
        return;
    m_balance = balance;
    ApplyBalanceLocked();
}

void COpenALChannel::ApplyBalanceLocked()
{
    if (!m_hasDeviceObjects || !IsBusy())
        return;
    const float b = m_balance;
    if (!m_decoder->IsStereo()) {
        // On a circle of radius 1 around the listener: the distance model leaves the gain as it is, and only
        // the direction changes, from straight ahead to hard left or right.
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_source, AL_POSITION, b, 0.0f, -std::sqrt(1.0f - b * b));
        KX_AL_CHECK();
        return;
    }
    switch (COpenALPool::GetStereoPanning()) {
    case COpenALPool::StereoPanning::Angles: {
        // Angles count anticlockwise from straight ahead: the left channel sits at +30 degrees, the right one at
        // -30; a balance turns both towards one side, and at +-1 both sit there.
        constexpr float half = std::numbers::pi_v<float> / 2, side = std::numbers::pi_v<float> / 6;
        const float target = b >= 0 ? -half : half, t = std::fabs(b);
        const ALfloat angles[2] = {side + (target - side) * t, -side + (target + side) * t};
        alSourcefv(m_source, AL_STEREO_ANGLES, angles);
        KX_AL_CHECK();
        break;
    }
    case COpenALPool::StereoPanning::Spatialize:
        // Both channels are then placed at the source's position, as a mono source would be.
        alSourcei(m_source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
        alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m_source, AL_POSITION, b, 0.0f, -std::sqrt(1.0f - b * b));
        KX_AL_CHECK();
        break;
    case COpenALPool::StereoPanning::None:
        break;
    }
}

double COpenALChannel::GetPosition()
{
    Scope lock(m_lock);
    float offset = 0;
    if (m_hasDeviceObjects && m_state != Stopped) {
        alGetSourcef(m_source, AL_SEC_OFFSET, &offset);
        if (!KX_AL_CHECK())
            offset = 0;
    }
    return double(offset) + m_timeOffset;
}

void COpenALChannel::SetPosition(double seconds)
{
    Scope lock(m_lock);
    if (!IsBusy())
        return;
    // A paused sound stays silent where it was moved to, and plays from there once resumed.
    const bool paused = m_state == Paused;

    StopLocked();
    if (!m_decoder->SeekToTime(seconds)) {
        m_timeOffset = 0;
        m_decoder->Rewind();
    } else {
        m_timeOffset = seconds;
    }
    StartLocked(!paused);
}

double COpenALChannel::GetDuration()
{
    Scope lock(m_lock);
    return m_decoder->GetDuration();
}

void COpenALChannel::Suspend(uint32_t now)
{
    m_lock.Enter();
    // A channel left without device objects by an earlier failed change keeps what it saved then.
    if (!m_hasDeviceObjects)
        return;
    if (m_state != Stopped) {
        m_resumeAfterReset = true;
        m_pausedAtSuspend = m_state == Paused;
        m_savedTime = GetPosition();
        m_suspendTime = now;
        StopLocked();
    } else {
        m_resumeAfterReset = false;
    }
    DeleteDeviceObjects();
}

void COpenALChannel::ResumeAfterReset(uint32_t now, bool deviceReady)
{
    if (deviceReady) {
        CreateDeviceObjects();
        if (m_resumeAfterReset && IsBusy()) {
            m_resumeAfterReset = false;
            // A paused sound did not go on playing while the device changed.
            const double elapsed = m_pausedAtSuspend ? 0.0 : double(now - m_suspendTime) / 1000.0;
            // Marked paused first, so that the move keeps it silent.
            if (m_pausedAtSuspend)
                m_state = Paused;
            SetPosition(m_savedTime + elapsed);
            SetGain(m_gain);
        }
    }
    m_lock.Leave();
}

} // namespace kx::sound
