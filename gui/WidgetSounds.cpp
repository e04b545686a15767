#include "gui/WidgetSounds.h"

#include "sound/AudioManager.h"

namespace kx::gui {

namespace {

CWidgetSounds::Player& CurrentPlayer()
{
    static CWidgetSounds::Player player;
    return player;
}

} // namespace

void CWidgetSounds::Play(const Name& name)
{
    if (const Player& player = CurrentPlayer()) {
        player(name);
        return;
    }
    // An empty name plays nothing; not worth bringing the sound device up for.
    if (!name.empty())
        core::CAudioManager::Instance().Play(name, -2, -2, -2, -2, -2);
}

void CWidgetSounds::SetPlayer(Player player) { CurrentPlayer() = std::move(player); }

} // namespace kx::gui
