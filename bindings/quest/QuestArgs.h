#pragma once
// Helpers shared by the quest engine's declarations.

#include "core/misc/Color.h"
#include "script/Host.h"

#include <cstdint>
#include <utility>

namespace kx::bindings {

// A const engine operation that scripts may call on objects they may change only: read-only views are refused it.
template <auto Fn>
struct NonConstRow;
template <class C, class R, class... A, R (C::*Fn)(A...) const>
struct NonConstRow<Fn> {
    static R Call(C& self, A... args) { return (self.*Fn)(std::forward<A>(args)...); }
};
template <auto Fn>
inline constexpr auto NonConst = &NonConstRow<Fn>::Call;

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
