#pragma once
// Helpers shared by the quest engine's declarations.

#include "core/misc/Color.h"
#include "script/Host.h"

#include <cstdint>
#include <utility>

namespace kx::bindings {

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
