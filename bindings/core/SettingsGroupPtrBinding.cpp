// kx.core.SettingsGroupPtrT: the shared pointer through which a tree holds its groups. Built from a group,
// it takes the group over from the script; a group the script does not own (part of a tree, the
// application's settings) is refused, as the pointer would free it a second time.

#include "bindings/core/CoreBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/settings/Settings.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::ClassDeclaration;
using kxbind::i::ClassKey;
using kxbind::i::ConstructorRecord;
using kxbind::i::FailCall;
using kxbind::i::GetArgumentsSignature;
using kxbind::i::MatchArguments;
using kxbind::i::ObjectHeader;
using kxbind::i::ToObjectHeader;

namespace {

using kx::core::CSettings;
using G = kx::core::CSettingsGroup;
using Ptr = G::Ptr;

constexpr char kNotOwned[] =
    "SettingsGroupPtrT: only a group that the script created and still owns can be taken over.\n";

// Also the implicit conversion of a group argument where a pointer is expected ("AddChild").
void* AdoptGroup(CHost&, lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TNIL)
        return new Ptr();
    // Only the script's own objects: a value converted on the way (an id made into a group) is a
    // temporary that the call frees.
    ObjectHeader* h = ToObjectHeader(L, index);
    const bool settings = h && h->cls->GetTypeKey() == ClassKey<CSettings>();
    if (!h || !h->owned || !h->object || !(settings || h->cls->GetTypeKey() == ClassKey<G>()))
        FailCall(kNotOwned);
    // The pointer deletes the object as what it was made as.
    Ptr* made = settings ? new Ptr(static_cast<CSettings*>(h->object)) : new Ptr(static_cast<G*>(h->object));
    h->owned = 0;
    return made;
}

} // namespace

void DeclareSettingsGroupPtr(NamespaceDeclaration& scope)
{
    ClassDeclaration<Ptr> cls("SettingsGroupPtrT");
    cls.Get()->AddConstructor(CHost::Make<ConstructorRecord>(
        ClassKey<Ptr>(), &MatchArguments<G*>, &GetArgumentsSignature<G*>, &AdoptGroup, nullptr, false, 1));
    cls.Function(
        "get", +[](const Ptr& p) { return p.get(); });
    scope.AddClass(cls);
}

} // namespace kx::bindings
