#pragma once
// The video kit's manager: creates and destroys clips, advances their clocks, and runs the one worker thread
// that keeps every clip's frame queue filled. Stopping joins the worker.

#include "platform/VideoKit.h"
#include "platform/theora/VideoClip.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kx::platform {

class CVideoManager final : public IVideoManager {
public:
    explicit CVideoManager(int workerThreads = 1);
    ~CVideoManager() override;
    CVideoManager(const CVideoManager&) = delete;
    CVideoManager& operator=(const CVideoManager&) = delete;

    void SetAudioInterfaceFactory(std::unique_ptr<IVideoAudioInterfaceFactory> factory) override;

    // Null (and one log line) when the source holds no playable Theora stream. queueSize 0 takes the default;
    // power-of-two strides are not used by this kit.
    CVideoClip* CreateVideoClip(std::unique_ptr<IVideoDataSource> source, VideoOutputMode mode, int queueSize = 0,
                                bool powerOfTwoStride = false) override;
    // Waits for the worker to leave the clip before it goes.
    void DestroyVideoClip(IVideoClip* clip) override;
    // Advances every clip's clock.
    void Update(float seconds) override;
    // Advances one clip's clock only (a player sharing the manager moves its own clips).
    void UpdateClip(IVideoClip* clip, float seconds) override;
    size_t GetClipCount() const override;

private:
    void Work();

    std::unique_ptr<IVideoAudioInterfaceFactory> m_audioFactory;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_left;
    std::vector<CVideoClip*> m_clips;
    std::vector<CVideoClip*> m_busy; // clips a worker is decoding right now
    size_t m_next = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace kx::platform
