#pragma once
// Conversions shared by the quest engine's declarations: colours cross as packed ARGB numbers, as everywhere
// else in the script API.

#include "core/misc/Color.h"
#include "script/Host.h"

#include <cstdint>
#include <utility>

namespace kx::bindings {

inline uint32_t PackColor(const graphics::Color& c)
{
    const auto channel = [](int16_t v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

inline graphics::Color UnpackColor(uint32_t argb)
{
    return graphics::Color(int(argb >> 24), int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF));
}

// A call the engine would fault on, refused: one report through the calling host, and the call does nothing.
inline void ReportCall(const char* what, const char* why)
{
    if (kxbind::CHost* host = kxbind::CHost::GetCurrentHost())
        host->Error("%s: %s.\n", what, why);
}

// An insertion into an owner's list, unless refused (refusal names why): then one report and nothing inserted.
template <class Owner, class Ptr, class After>
void InsertUnlessRefused(Owner& owner, void (Owner::*insert)(Ptr, After*), Ptr item, After* after, const char* what,
                         const char* refusal)
{
    if (refusal)
        ReportCall(what, refusal);
    else
        (owner.*insert)(std::move(item), after);
}

} // namespace kx::bindings
