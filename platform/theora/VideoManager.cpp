/*
 * Owns the clips and shares their decoding among worker threads. Each worker picks, under m_lock,
 * a clip that wants frames and that no other worker holds, marks it busy, decodes one step with
 * the lock released and then frees it. m_wake cuts short a worker's idle wait, and m_left tells a
 * thread in DestroyVideoClip that a clip was freed.
 */
#include "platform/theora/VideoManager.h"

#include "core/diag/Logger.h"
#include "platform/theora/VideoClip.h"

#include <algorithm>
#include <chrono>

namespace kx::platform {

std::unique_ptr<IVideoManager> CreateVideoManager(int workerThreads)
{
    return std::make_unique<CVideoManager>(workerThreads);
}

CVideoManager::CVideoManager(int workerThreads)
{
    for (int i = 0; i < std::max(1, workerThreads); ++i)
        m_workers.emplace_back([this] { Work(); });
}

CVideoManager::~CVideoManager()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    // A worker finishes its current step before it sees m_stop. The clips are deleted only after
    // the joins, since a worker may still be decoding one.
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    for (CVideoClip* clip : m_clips)
        delete clip;
}

void CVideoManager::SetAudioInterfaceFactory(std::unique_ptr<IVideoAudioInterfaceFactory> factory)
{
    m_audioFactory = std::move(factory);
}

CVideoClip* CVideoManager::CreateVideoClip(std::unique_ptr<IVideoDataSource> source, VideoOutputMode, int queueSize,
                                           bool)
{
    if (!source)
        return nullptr;
    // Read now, because the source moves into the clip and the log line below still needs its
    // name.
    const std::string name = source->Describe();
    auto clip = std::make_unique<CVideoClip>(std::move(source), queueSize);
    if (!clip->Ok()) {
        KX_LOG("graphics", diag::LogError, "video %s refused: %s", name.c_str(), clip->Error().c_str());
        return nullptr;
    }
    // The audio interface is set before the clip enters m_clips: from then on a worker may call
    // DecodeStep, which reads it without a lock.
    if (clip->HasAudio() && m_audioFactory)
        clip->SetAudioInterface(m_audioFactory->Create(*clip, clip->GetAudioChannels(), clip->GetAudioRate()));
    std::lock_guard lock(m_lock);
    m_clips.push_back(clip.get());
    m_wake.notify_all();
    return clip.release();
}

void CVideoManager::DestroyVideoClip(IVideoClip* kitClip)
{
    // Every clip of this kit is one it made.
    auto* clip = static_cast<CVideoClip*>(kitClip);
    if (!clip)
        return;
    {
        std::unique_lock lock(m_lock);
        // Out of the list first, so that no worker can pick the clip again; then the wait lets a
        // step in progress finish. The wait releases m_lock, which the worker needs to take the
        // clip off m_busy.
        std::erase(m_clips, clip);
        m_left.wait(lock, [&] { return std::find(m_busy.begin(), m_busy.end(), clip) == m_busy.end(); });
    }
    delete clip;
}

void CVideoManager::Update(float seconds)
{
    std::lock_guard lock(m_lock);
    for (CVideoClip* clip : m_clips)
        clip->GetTimer()->Update(seconds);
    m_wake.notify_all();
}

void CVideoManager::UpdateClip(IVideoClip* kitClip, float seconds)
{
    auto* clip = static_cast<CVideoClip*>(kitClip);
    if (!clip)
        return;
    clip->GetTimer()->Update(seconds);
    m_wake.notify_all();
}

size_t CVideoManager::GetClipCount() const
{
    std::lock_guard lock(m_lock);
    return m_clips.size();
}

void CVideoManager::Work()
{
    std::unique_lock lock(m_lock);
    while (!m_stop) {
        CVideoClip* pick = nullptr;
        for (size_t i = 0; i < m_clips.size(); ++i) {
            // The search starts after the last clip served, so one hungry clip cannot starve the
            // rest. With three clips and m_next at 2 the order is 2, 0, 1. The remainder also
            // copes with an m_next left past the end when clips go.
            const size_t at = (m_next + i) % m_clips.size();
            CVideoClip* clip = m_clips[at];
            // The busy check keeps each clip's stream with one worker at a time. WantsFrames takes
            // the clip's own lock inside m_lock, so code holding a clip's lock must not go on to
            // take this one.
            if (std::find(m_busy.begin(), m_busy.end(), clip) == m_busy.end() && clip->WantsFrames()) {
                pick = clip;
                m_next = at + 1;
                break;
            }
        }
        if (!pick) {
            // Popped frames make room without telling us: look again now and then.
            m_wake.wait_for(lock, std::chrono::milliseconds(5));
            continue;
        }
        m_busy.push_back(pick);
        lock.unlock();
        pick->DecodeStep();
        lock.lock();
        std::erase(m_busy, pick);
        m_left.notify_all();
    }
}

} // namespace kx::platform
