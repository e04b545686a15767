/*
 * Plays one sound on a channel borrowed from the pool and keeps the channel's gain and balance in
 * step with the sound's parameters. Play takes the channel, and Update then polls it, applies
 * fades and notices the end; the parameter setters go through ApplyGain, which makes the same end
 * check. Ending only sets m_finishing: the channel stays held until ReleaseChannel, the next Play
 * or the destructor. The type is told when an instance starts and stops, and a paused one counts
 * as stopped.
 */
#include "sound/Sound.h"

#include "sound/AudioManager.h"
#include "sound/SoundType.h"
#include "sound/openal/OpenALPool.h"

#include <cmath>

namespace kx::sound {

CSound::CSound(CSoundType& type, const core::CAudioManager& mixer)
    : CBaseSound(static_cast<const CBaseSound&>(type)), m_type(&type), m_mixer(&mixer)
{
}

CSound::~CSound() { ReleaseChannel(); }

void CSound::ReleaseChannel()
{
    if (!m_channel)
        return;
    // The pool may already be gone, and then there is nothing to hand the channel back to.
    if (COpenALPool* pool = COpenALPool::Instance())
        pool->ReleaseChannel(m_channel);
    m_channel = nullptr;
}

void CSound::ChangeVolume(float delta, float time, float delay)
{
    CBaseSound::ChangeVolume(delta, time, delay);
    ApplyGain();
}

void CSound::SetPriority(int priority)
{
    CBaseSound::SetPriority(priority);
    ApplyGain();
}

void CSound::SetBalance(float balance, float time, float delay)
{
    CBaseSound::SetBalance(balance, time, delay);
    ApplyGain();
}

void CSound::SetSpeed(float speed)
{
    CBaseSound::SetSpeed(speed);
    ApplyGain();
}

bool CSound::Play(float balance, float volume, int priority, int repeatCount, float speed)
{
    ReleaseChannel();
    m_channel = m_type->AcquireChannel();
    if (!m_channel)
        return false;
    // The base versions are called by name, because the overrides would run ApplyGain and its end
    // check on a channel that has not started.
    CBaseSound::SetBalance(balance, 0, 0);
    SetVolumeImmediate(volume);
    CBaseSound::SetPriority(priority);
    CBaseSound::SetRepeatCount(repeatCount);
    CBaseSound::SetSpeed(speed);
    m_type->OnInstanceStarted();
    m_channel->SetGain(float(GetEffectiveVolume()) / 100.0f);
    m_channel->SetBalance(m_balance);
    // Only −1 loops inside the channel; a finite count is played by restarting from
    // OnChannelEnded.
    m_channel->SetLooping(m_repeatCount == -1);
    m_channel->Start();
    m_pauseLevel = 0;
    return true;
}

int CSound::GetEffectiveVolume() const
{
    // With volume 80, a priority shift of −25, group volume 50 and global volume 100 this gives 80
    // → 60 → 30 → 30, so the channel gets a gain of 0.3.
    float v = m_volume * (1.0f + m_mixer->GetPriorityVolumeShift(m_priority) / 100.0f);
    v = v * m_mixer->GetGroupVolume(m_group) / 100.0f;
    v = m_mixer->GetGlobalVolume() / 100.0f * v;
    return int(Clamp(v, 0, 100));
}

void CSound::ApplyGain()
{
    if (m_channel) {
        m_channel->SetGain(float(GetEffectiveVolume()) / 100.0f);
        m_channel->SetBalance(m_balance);
    }
    CheckChannel();
}

void CSound::CheckChannel()
{
    // The pause level is tested first so that a paused channel is never taken for one that has
    // ended.
    if (m_pauseLevel == 0 && m_channel && m_channel->IsStopped())
        OnChannelEnded();
    if (!m_channel)
        Stop(0);
}

void CSound::OnChannelEnded()
{
    if (m_finishing) {
        Stop(0);
        return;
    }
    if (m_repeatCount == -1)
        return;
    // The count is the total number of plays: 3 drops to 2 and 1, each with a restart that keeps
    // it, then to 0, which ends the sound.
    --m_repeatCount;
    if (m_repeatCount >= 1) {
        m_type->OnInstanceStopped();
        Play(Keep, Keep, Keep, Keep, Keep);
    } else {
        Stop(0);
    }
}

void CSound::Pause()
{
    if (!m_channel)
        return;
    // Pauses nest: only the first level tells the type and pauses the channel, while the fade
    // timers get one pause per level and one release per Resume.
    if (m_pauseLevel == 0)
        m_type->OnInstanceStopped();
    for (CSoundFade& fade : m_volumeFades)
        fade.Pause(true);
    m_balanceFade.Pause(true);
    if (++m_pauseLevel == 1)
        m_channel->Pause();
}

void CSound::Resume()
{
    if (!m_channel || m_pauseLevel <= 0)
        return;
    // A resume must not exceed the type's limits: the sound ends instead.
    if (!m_type->CanPlay()) {
        Stop(0);
        return;
    }
    for (CSoundFade& fade : m_volumeFades)
        fade.Pause(false);
    m_balanceFade.Pause(false);
    if (--m_pauseLevel == 0) {
        m_type->OnInstanceStarted();
        m_channel->Resume();
    }
}

void CSound::Stop(float time)
{
    if (time != 0) {
        // A fade with a delta of 0 serves as a countdown; the volume is not lowered, and
        // UpdateFades ends the sound when it runs out.
        m_stopFade = CSoundFade(m_timers, 0, time, 0);
        return;
    }
    // A paused sound was already reported as stopped by Pause, and a finishing one by an earlier
    // Stop.
    if (!m_finishing && m_pauseLevel == 0)
        m_type->OnInstanceStopped();
    m_finishing = true;
    CBaseSound::SetRepeatCount(0);
}

void CSound::Update()
{
    if (m_finishing)
        return;
    if (m_channel)
        m_channel->CheckEnd();
    CheckChannel();
    // CheckChannel may just have ended the sound.
    if (!m_finishing)
        UpdateFades();
}

void CSound::UpdateFades()
{
    bool changed = false;
    float sum = 0;
    for (auto it = m_volumeFades.begin(); it != m_volumeFades.end();) {
        sum += it->Step();
        changed = true;
        if (it->IsFinished())
            it = m_volumeFades.erase(it);
        else
            ++it;
    }
    if (changed)
        CBaseSound::ChangeVolume(sum, 0, 0);
    if (!m_balanceFade.IsIdle()) {
        CBaseSound::SetBalance(m_balance + m_balanceFade.Step(), 0, 0);
        changed = true;
        if (m_balanceFade.IsFinished())
            m_balanceFade = CSoundFade(m_timers);
    }
    if (!m_stopFade.IsIdle()) {
        m_stopFade.Step();
        if (m_stopFade.IsFinished()) {
            Stop(0);
            // The sound is over, so its last fade step need not reach the channel.
            changed = false;
        }
    }
    if (changed)
        ApplyGain();
}

double CSound::GetPosition() const
{
    if (!m_channel)
        return 0;
    // Both values are in milliseconds: position 7500 in a sound of 3000 is 1500 into the current
    // loop. A length of 0 skips the folding and the division.
    double p = m_channel->GetPosition() * 1000.0;
    const double length = m_type->GetLength();
    if (length > 0 && p > length)
        p -= std::trunc(p / length) * length;
    return p;
}

void CSound::SetPosition(double seconds)
{
    if (m_channel)
        m_channel->SetPosition(seconds);
}

double CSound::GetLength() const { return m_type->GetLength(); }

} // namespace kx::sound
