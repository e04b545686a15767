#pragma once
// One declared sound: its file, its default parameters and the limits on how many copies of it may sound
// at once and how soon after each other they may start.

#include "sound/BaseSound.h"

#include <cstdint>
#include <string>

namespace kx::core {
class CTimer;
}

namespace kx::sound {

class COpenALChannel;

class CSoundType : public CBaseSound {
public:
    explicit CSoundType(core::CGroupTimer* timers);
    CSoundType(const CSoundType& other);
    CSoundType& operator=(const CSoundType& other) = delete;
    ~CSoundType() override;

    // Empty when the file can play, else why it cannot ("is missing", "is not an Ogg Vorbis file"): the type
    // is then left without a file. Sound data is never preloaded: onDemand changes nothing.
    std::string SetFile(const std::string& path, int maxConcurrent, bool onDemand);
    const std::string& GetPath() const { return m_path; }
    // The id the sound is declared under, which the reports about playing it name.
    void SetId(std::string id) { m_id = std::move(id); }
    // A channel of the pool with the file opened in it, or null.
    COpenALChannel* AcquireChannel();
    // Milliseconds; −1 until an instance has played.
    double GetLength() const { return m_length; }
    void OnInstanceStarted();
    void OnInstanceStopped();
    bool CanPlay() const;
    int GetMaxConcurrent() const { return m_maxConcurrent; }
    void SetMinStartGap(float ms) { m_minStartGap = ms; }
    void Unload() {}

private:
    float Now() const;

    std::string m_id;
    std::string m_path;
    double m_length = -1;
    uint32_t m_playingCount = 0;
    int m_maxConcurrent = -1;
    float m_lastStart = 0;
    bool m_started = false;
    float m_minStartGap = -1;
    core::CTimer* m_timer = nullptr;
};

} // namespace kx::sound
