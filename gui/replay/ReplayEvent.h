#pragma once
// One recorded input event: 16 bytes, little-endian, the unit of both the recorder's list and the file.
//   0  u32 time in ms since recording started
//   4  u8  bits 0-3 event type, bits 4-7 the low 4 bits of the modifier state
//   5  u8  0
//   6  u16 code: mouse button, wheel steps (signed) or key code
//   8  u16 x, 10 u16 y in design coordinates (mouse events); or one u32 extra value (key events)
//   12 u32 0

#include <array>
#include <cstddef>
#include <cstdint>

namespace kx::replay {

enum EventType : uint8_t {
    EventMouseDown = 0,
    EventMouseUp = 1,
    EventMouseMove = 2,
    EventDoubleClick = 3,
    EventMouseWheel = 4,
    EventKeyDown = 5,
    EventKeyUp = 6,
    EventChar = 7,
};

inline constexpr size_t kEventSize = 16;

struct ReplayEvent {
    uint32_t Time = 0;
    uint8_t Type = 0;  // 0..7
    uint8_t State = 0; // 0..15
    uint16_t Code = 0;
    uint32_t Extra = 0; // x | y << 16 for mouse events, the extra value for key events

    uint16_t X() const { return uint16_t(Extra & 0xFFFF); }
    uint16_t Y() const { return uint16_t(Extra >> 16); }

    std::array<uint8_t, kEventSize> Encode() const;
    static ReplayEvent Decode(const uint8_t* bytes);

    friend bool operator==(const ReplayEvent&, const ReplayEvent&) = default;
};

} // namespace kx::replay
