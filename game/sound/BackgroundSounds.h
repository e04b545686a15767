#pragma once
// The scenes' ambient sounds: declared sounds, each audible only in the scenes listed for it at a volume
// factor per scene, and repeated after random pauses. Scripts drive it: they fill it, tell it the current
// scene and update it once per frame.

#include "core/text/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kx::core {
class CTimeManager;
class CTimer;
} // namespace kx::core

namespace game {

class IGameAudio;

class CBackgroundSounds {
public:
    using Name = kx::String<char, 88>;
    static constexpr int MaxSounds = 60;
    static constexpr int MaxScenes = 45;

    struct SceneInfo {
        Name scene;
        float factor = 0;
    };
    struct SoundInfo {
        Name name;
        std::vector<SceneInfo> scenes;
        float volume = 0;
        float delay = -1; // ms to the next start; -1 or less when no countdown runs
        float minPause = -1;
        float maxPause = -1;
        bool loop = false;
        uint32_t soundId = 0;
        bool silent = false;
        bool finished = false;
        bool failureLogged = false; // a sound that cannot start says so once, not at every repeat
    };

    // On the process-wide time manager and the audio manager that Init takes; never destroyed.
    static CBackgroundSounds& Instance();

    // With audio null, Init takes the process-wide audio manager.
    explicit CBackgroundSounds(kx::core::CTimeManager& time, IGameAudio* audio = nullptr);
    ~CBackgroundSounds();
    CBackgroundSounds(const CBackgroundSounds&) = delete;
    CBackgroundSounds& operator=(const CBackgroundSounds&) = delete;

    // Forgets every entry (sounds already playing go on).
    void Init();
    // The new entry's index, or -1 when all 60 are taken. Nothing plays yet.
    int InsertSound(const std::string& name, float delay, float minPause, float maxPause, bool loop);
    void AddSceneInfoToSound(int index, const std::string& scene, float factor);
    void Stop(const std::string& name);
    void UpdateSoundsVolume(std::string scene);
    void ReplaySound(int index);
    void Update();

    int GetSoundCount() const { return int(m_sounds.size()); }
    const SoundInfo& GetSound(int index) const { return m_sounds[size_t(index)]; }

private:
    IGameAudio& Audio();
    bool CheckIndex(int index, const char* operation) const;
    // The factor of the current scene times the sound's volume.
    float GetSceneVolume(int index) const;
    static float FindSceneFactor(const SoundInfo& sound, const Name& scene);
    static float RandomRange(float low, float high);

    IGameAudio* m_audio;
    std::vector<SoundInfo> m_sounds;
    kx::core::CTimer* m_timer;
    Name m_currentScene;
};

} // namespace game
