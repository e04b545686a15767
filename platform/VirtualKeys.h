#pragma once
// The engine's key codes: the values that key messages, the replay files and the engine's key table are
// written in, the same on every platform. Letters and digits are their upper-case ASCII codes.

#include <cstdint>

namespace kx::core {

enum VirtualKey : uint32_t {
    VkNone = 0,
    VkBack = 8,
    VkTab = 9,
    VkClear = 12,
    VkReturn = 13,
    VkShift = 16,
    VkControl = 17,
    VkMenu = 18, // Alt
    VkPause = 19,
    VkCapital = 20,
    VkEscape = 27,
    VkSpace = 32,
    VkPrior = 33, // Page Up
    VkNext = 34,  // Page Down
    VkEnd = 35,
    VkHome = 36,
    VkLeft = 37,
    VkUp = 38,
    VkRight = 39,
    VkDown = 40,
    VkSnapshot = 44,
    VkInsert = 45,
    VkDelete = 46,
    VkKey0 = 48,
    VkKeyA = 65,
    VkLWin = 91,
    VkRWin = 92,
    VkApps = 93,
    VkNumpad0 = 96,
    VkMultiply = 106,
    VkAdd = 107,
    VkSubtract = 109,
    VkDecimal = 110,
    VkDivide = 111,
    VkF1 = 112,
    VkF12 = 123,
    VkF13 = 124,
    VkF24 = 135,
    VkNumLock = 144,
    VkScroll = 145,
    VkLShift = 160,
    VkRShift = 161,
    VkLControl = 162,
    VkRControl = 163,
    VkLMenu = 164,
    VkRMenu = 165,
    VkOem1 = 186,      // ;:
    VkOemPlus = 187,   // =+
    VkOemComma = 188,  // ,<
    VkOemMinus = 189,  // -_
    VkOemPeriod = 190, // .>
    VkOem2 = 191,      // /?
    VkOem3 = 192,      // `~
    VkOem4 = 219,      // [{
    VkOem5 = 220,      // backslash |
    VkOem6 = 221,      // ]}
    VkOem7 = 222,      // '"
};

} // namespace kx::core
