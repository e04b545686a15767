#pragma once

#include "game/sound/GameAudio.h"

namespace kx::core {
class CAudioManager;
}

namespace game {

// An audio manager behind the seam. Without one given, the process-wide manager is reached at each call, so
// it may be created after, and ended before, the game's singletons that hold this.
class CAudioManagerAudio final : public IGameAudio {
public:
    static CAudioManagerAudio& Instance();

    explicit CAudioManagerAudio(kx::core::CAudioManager* manager = nullptr) : m_manager(manager) {}

    uint32_t Play(const Name& name, float balance, float volume, int priority, int repeat, float speed) override;
    bool Stop(uint32_t id, float fade) override;
    bool Stop(const Name& name, float fade) override;
    bool SetVolume(uint32_t id, float volume, float time, float delay) override;
    bool IsSound(uint32_t id) const override;
    float GetVolume(const Name& name) const override;
    double GetLength(const Name& name) const override;
    void SetGroupVolume(const Name& group, float volume) override;

private:
    kx::core::CAudioManager& Manager() const;

    kx::core::CAudioManager* m_manager;
};

} // namespace game
