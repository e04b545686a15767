#pragma once
// Helpers shared by the quest engine's declarations.

#include "core/misc/Color.h"
#include "quest/Scene.h"
#include "script/bind/Host.h"
#include "script/bind/ReportText.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// A script's look-up by id that found nothing, named where it is made (the nil it gives is met later, where it is
// used): "<lookup>: no <kind> "id" in <ownerKind> "owner"", with the closest id of things and the script's line.
template <class Things>
void NoteMissingQuestId(const char* lookup, const char* kind, const qe::ObjectId& id, const char* ownerKind,
                        const qe::ObjectId& owner, const Things& things)
{
    std::vector<std::string> ids;
    for (const auto& thing : things)
        ids.emplace_back(thing->GetId().view());
    kxbind::i::NoteMissingId("quest",
                             std::string(lookup) + ": no " + kind + " \"" + std::string(id.view()) + "\" in " +
                                 ownerKind + " \"" + std::string(owner.view()) + "\"",
                             id.view(), ids, "closest");
}

// FindObjectById of a scene, a miss named as above.
qe::CBaseSceneObject* FindSceneObject(const qe::CScene& scene, const qe::ObjectId& id, bool inGroups, bool withRemoved);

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
