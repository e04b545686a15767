// "CProfileManager" in "game", and "game.g_ProfileManager.Instance". A number picks the index forms of
// SetCurrentProfile and GetProfile, a text the name forms.
#include "bindings/game/GameBinder.h"
#include "bindings/game/InstanceTable.h"
#include "game/player/profiles/ProfileManager.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using game::CProfile;
using game::CProfileManager;
// Profile names are kept whole: "Z\0a", "Z\0b" and "Z" name three profiles (bindings/game/ProfileBinding.cpp).
using kxbind::i::WholeName;

// Takes the name as WholeName and hands on Str(), as the other wrappers here do, so a zero byte
// inside the Lua string still counts. The result is a non-const pointer, so a script can go on to
// set up the profile it has just created.
CProfile* CreateProfile(CProfileManager& manager, WholeName name, bool select)
{
    return manager.CreateProfile(name.Str(), select);
}
void Rename(CProfileManager& manager, WholeName from, WholeName to) { manager.Rename(from.Str(), to.Str()); }
void DeleteProfile(CProfileManager& manager, WholeName name) { manager.DeleteProfile(name.Str()); }
// Shares its script name with the unsigned overload, which is bound directly:
// SetCurrentProfile("Ann") comes here, SetCurrentProfile(2) goes straight to the engine's index
// form.
void SetCurrentProfile(CProfileManager& manager, WholeName name) { manager.SetCurrentProfile(name.Str()); }
// Const on both sides, like the index form picked by ConstOverload below: it can be called on a
// read-only manager, and the profile it returns is read-only too.
const CProfile* GetProfile(const CProfileManager& manager, WholeName name) { return manager.GetProfile(name.Str()); }

} // namespace

void DeclareProfileManager(NamespaceDeclaration& scope)
{
    // No constructor or factory is declared, unlike for CProfile, so scripts don't make managers
    // of their own; the instance table added at the end gives them the engine's.
    kxbind::i::ClassDeclaration<CProfileManager> manager("CProfileManager");
    manager.Method("Save", &CProfileManager::Save)
        .Function("SetCurrentProfile", &SetCurrentProfile)
        .Method("SetCurrentProfile", Overload<unsigned>(&CProfileManager::SetCurrentProfile))
        .Method("EnumProfiles", &CProfileManager::EnumProfiles)
        .Method("GetProfile", ConstOverload<unsigned>(&CProfileManager::GetProfile))
        .Function("GetProfile", &GetProfile)
        .Method("GetCurrentProfile", &CProfileManager::GetCurrentProfile)
        .Function("Rename", &Rename)
        .Function("DeleteProfile", &DeleteProfile)
        .Function("CreateProfile", &CreateProfile)
        .Method("Clear", &CProfileManager::Clear)
        .Method("GetSavesFolder", &CProfileManager::GetSavesFolder)
        .Method("GetCorruptFlag", &CProfileManager::GetCorruptFlag)
        .Method("SetCorruptFlag", &CProfileManager::SetCorruptFlag);
    scope.AddClass(manager);
    AddInstanceTable<CProfileManager>(scope, "g_ProfileManager");
}

} // namespace kx::bindings
