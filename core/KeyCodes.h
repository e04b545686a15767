#pragma once
// The engine's own key codes and the mapping from the platform's virtual-key codes. Letters and digits keep
// their character codes; every key without an engine code gives KX_NONE.

#include <cstdint>

namespace kx::core {

enum EngineKey : int {
    KX_NONE = 0,
    KX_LEFT = 10000,
    KX_RIGHT,
    KX_UP,
    KX_DOWN,
    KX_HOME,
    KX_END,
    KX_PGUP,
    KX_PGDOWN,
    KX_INSERT,
    KX_DELETE,
    KX_SPACE,
    KX_BACK,
    KX_RETURN,
    KX_TAB,
    KX_ESC,
    KX_F1,
    KX_F2,
    KX_F3,
    KX_F4,
    KX_F5,
    KX_F6,
    KX_F7,
    KX_F8,
    KX_F9,
    KX_F10,
    KX_F11,
    KX_F12,
    KX_OEM_2,
};

int ConvertVirtualKey(uint32_t virtualKey);

} // namespace kx::core
