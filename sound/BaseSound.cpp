/*
 * Limits and stores the settings common to declared and playing sounds. A change with no time and
 * no delay is applied at once; otherwise it becomes a CSoundFade holding the difference to cover.
 * Volume fades gather in a list, while balance has a single fade that a new one replaces.
 */
#include "sound/BaseSound.h"

#include <algorithm>
#include <cmath>

namespace kx::sound {

float Clamp(float v, float a, float b)
{
    if (a > b)
        std::swap(a, b);
    // Not a number compares false both ways: it would pass through and later be cast to an integer.
    if (std::isnan(v))
        return a;
    if (v < a)
        return a;
    if (v > b)
        return b;
    return v;
}

CBaseSound::CBaseSound(core::CGroupTimer* timers) : m_timers(timers), m_balanceFade(timers), m_stopFade(timers) {}

void CBaseSound::ChangeVolume(float delta, float time, float delay)
{
    if (time == 0 && delay == 0)
        m_volume = Clamp(m_volume + delta, 0, 100);
    else
        m_volumeFades.emplace_back(m_timers, delta, time, delay);
}

void CBaseSound::SetVolume(float volume, float time, float delay)
{
    // Earlier fades are dropped, since their differences would add to this one and miss the
    // target. From 80, a target of 30 gives a difference of -50. A volume of -2 means 0 here, not
    // Keep.
    m_volumeFades.clear();
    ChangeVolume(Clamp(volume, 0, 100) - m_volume, time, delay);
}

void CBaseSound::SetVolumeImmediate(float volume)
{
    if (volume != Keep)
        m_volume = Clamp(volume, 0, 100);
}

void CBaseSound::SetPriority(int priority)
{
    if (priority != Keep)
        m_priority = priority < 0 ? 0 : priority;
}

void CBaseSound::SetRepeatCount(int count)
{
    if (count != Keep)
        m_repeatCount = count < 0 ? -1 : count;
}

void CBaseSound::SetBalance(float balance, float time, float delay)
{
    if (balance == Keep)
        return;
    if (time == 0 && delay == 0)
        m_balance = Clamp(balance, -1, 1);
    else
        m_balanceFade = CSoundFade(m_timers, Clamp(balance, -1, 1) - m_balance, time, delay);
}

} // namespace kx::sound
