/*
 * Converts an event to and from its file record one byte at a time, so that neither the host's
 * byte order nor the padding of the struct reaches the file.
 */
#include "gui/replay/ReplayEvent.h"

namespace kx::replay {

namespace {

void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::array<uint8_t, kEventSize> ReplayEvent::Encode() const
{
    // Zeroed first, because bytes 5 and 12 to 15 are not written below.
    std::array<uint8_t, kEventSize> b{};
    Put32(&b[0], Time);
    // Type 2 with state 3 gives 0x32.
    b[4] = uint8_t((Type & 0x0F) | (State & 0x0F) << 4);
    b[6] = uint8_t(Code);
    b[7] = uint8_t(Code >> 8);
    Put32(&b[8], Extra);
    return b;
}

ReplayEvent ReplayEvent::Decode(const uint8_t* b)
{
    ReplayEvent e;
    e.Time = Get32(b);
    e.Type = b[4] & 0x0F;
    e.State = b[4] >> 4;
    e.Code = uint16_t(b[6] | b[7] << 8);
    e.Extra = Get32(b + 8);
    return e;
}

} // namespace kx::replay
