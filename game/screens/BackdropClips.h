#pragma once
// Clips that the game draws behind its windows every frame, named in the game's constants:
// <Constants><backdrop_clips><clip id="..." x="..." y="..." w="..." h="..."/></backdrop_clips></Constants>, centred
// at x, y and drawn at w x h (the declared size without them).

#include "anim/Clip.h"

#include <memory>
#include <vector>

namespace kx::core {
class CSettingsGroup;
}

namespace game {

class CBackdropClips {
public:
    // Loads every listed clip that is declared; an unknown id is logged and skipped.
    void Load(const kx::core::CSettingsGroup& constants);
    void Update();
    void Clear() { m_clips.clear(); }
    void Draw(kx::graphics::CRenderer& renderer) const;
    size_t Count() const { return m_clips.size(); }

private:
    std::vector<std::unique_ptr<kx::misc::anim::CClip>> m_clips;
};

} // namespace game
