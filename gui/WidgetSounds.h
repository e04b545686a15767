#pragma once
// The clicks and open/close sounds of the toolkit: a declared sound played by name with its own settings
// (every optional setting at -2) through the audio manager. Tests put a recorder in the manager's place.

#include "core/text/String.h"

#include <functional>

namespace kx::gui {

class CWidgetSounds {
public:
    using Name = kx::String<char, 88>;
    using Player = std::function<void(const Name&)>;

    static void Play(const Name& name);
    // An empty player gives the audio manager back.
    static void SetPlayer(Player player);
};

} // namespace kx::gui
