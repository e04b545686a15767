#include "sound/SoundType.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/files/ContentFile.h"
#include "core/time/GroupTimer.h"
#include "core/time/Timer.h"
#include "sound/openal/OpenALPool.h"

#include <cstring>

namespace kx::sound {

CSoundType::CSoundType(core::CGroupTimer* timers)
    : CBaseSound(timers), m_timer(timers ? timers->AttachTimer() : nullptr)
{
}

CSoundType::CSoundType(const CSoundType& other)
    : CBaseSound(other), m_id(other.m_id), m_path(other.m_path), m_length(other.m_length),
      m_playingCount(other.m_playingCount), m_maxConcurrent(other.m_maxConcurrent), m_lastStart(other.m_lastStart),
      m_started(other.m_started), m_minStartGap(other.m_minStartGap),
      m_timer(other.m_timer ? other.m_timer->Duplicate() : nullptr)
{
}

CSoundType::~CSoundType()
{
    if (m_timer)
        m_timer->Destroy();
}

float CSoundType::Now() const { return m_timer ? float(m_timer->GetTime()) : 0.0f; }

std::string CSoundType::SetFile(const std::string& path, int maxConcurrent, bool)
{
    m_maxConcurrent = maxConcurrent;
    // Names were written for a file system that ignores case: one that differs from the file only in case is
    // played, and said once, so that the maker can write it as it is on disk.
    const std::string found = core::CContentFile::FindAnyCase(path);
    if (found.empty())
        return "is missing";
    if (found != path) {
        const std::string text = "the file \"" + path + "\" is not there under that name: \"" + found +
                                 "\" is played in its place (names are matched exactly: write it as on disk)";
        if (diag::AdmitReport("sound", text, diag::Repeats::Silent))
            KX_LOG("sound", diag::LogWarning, "%s", text.c_str());
    }
    if (const std::string what = core::CContentFile::NotAFile(found); !what.empty())
        return "is " + what + ", not a file";
    // Another kind of file (a picture named by mistake) would be opened at each play and play nothing.
    const core::CContentFile file = core::CContentFile::Fetch(found);
    if (!file || file.Size() < 4 || std::memcmp(file.Data(), "OggS", 4) != 0)
        return "is not an Ogg Vorbis file";
    m_path = found;
    return {};
}

COpenALChannel* CSoundType::AcquireChannel()
{
    COpenALPool* pool = COpenALPool::Instance();
    if (m_path.empty() || !pool)
        return nullptr;
    COpenALChannel* channel = pool->AcquireChannel(m_path.c_str(), m_id.c_str());
    if (channel && m_length < 0) {
        m_length = channel->GetDuration() * 1000.0;
        if (!(m_length >= 0))
            m_length = 0;
    }
    return channel;
}

void CSoundType::OnInstanceStarted()
{
    ++m_playingCount;
    m_lastStart = Now();
    m_started = true;
}

void CSoundType::OnInstanceStopped()
{
    if (m_playingCount > 0)
        --m_playingCount;
}

bool CSoundType::CanPlay() const
{
    if (m_maxConcurrent >= 0 && m_playingCount >= uint32_t(m_maxConcurrent))
        return false;
    // The gap counts from a start that happened: a type whose timer is younger than the gap may start once.
    if (m_minStartGap >= 0 && m_started && Now() < m_lastStart + m_minStartGap)
        return false;
    return true;
}

} // namespace kx::sound
