/*
 * Maps platform virtual-key codes to the engine's own: characters that keep their value first,
 * then the function-key run, then single keys one by one.
 */
#include "core/KeyCodes.h"

namespace kx::core {

int ConvertVirtualKey(uint32_t vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return int(vk);
    // Relies on KX_F1 to KX_F12 being consecutive: 115 gives KX_F1 + 3, which is KX_F4.
    if (vk >= 112 && vk <= 123) // F1 .. F12
        return KX_F1 + int(vk - 112);
    switch (vk) {
    case 37:
        return KX_LEFT;
    case 39:
        return KX_RIGHT;
    case 38:
        return KX_UP;
    case 40:
        return KX_DOWN;
    case 36:
        return KX_HOME;
    case 35:
        return KX_END;
    case 33:
        return KX_PGUP;
    case 34:
        return KX_PGDOWN;
    case 45:
        return KX_INSERT;
    case 46:
        return KX_DELETE;
    case 32:
        return KX_SPACE;
    case 8:
        return KX_BACK;
    case 13:
        return KX_RETURN;
    case 9:
        return KX_TAB;
    case 27:
        return KX_ESC;
    case 191:
        return KX_OEM_2;
    default:
        return KX_NONE;
    }
}

} // namespace kx::core
