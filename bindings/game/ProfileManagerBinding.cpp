// "CProfileManager" in "game", and "game.g_ProfileManager.Instance". A number picks the index forms of
// SetCurrentProfile and GetProfile, a text the name forms.
#include "bindings/game/GameBinder.h"
#include "bindings/game/InstanceTable.h"
#include "game/player/profiles/ProfileManager.h"

namespace kx::bindings {

namespace {

using game::CProfile;
using game::CProfileManager;

} // namespace

void DeclareProfileManager(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CProfileManager> manager("CProfileManager");
    manager.Method("Save", &CProfileManager::Save)
        .Method("SetCurrentProfile", Overload<const std::u16string&>(&CProfileManager::SetCurrentProfile))
        .Method("SetCurrentProfile", Overload<unsigned>(&CProfileManager::SetCurrentProfile))
        .Method("EnumProfiles", &CProfileManager::EnumProfiles)
        .Method("GetProfile", ConstOverload<unsigned>(&CProfileManager::GetProfile))
        .Method("GetProfile", ConstOverload<const std::u16string&>(&CProfileManager::GetProfile))
        .Method("GetCurrentProfile", &CProfileManager::GetCurrentProfile)
        .Method("Rename", &CProfileManager::Rename)
        .Method("DeleteProfile", &CProfileManager::DeleteProfile)
        .Method("CreateProfile", &CProfileManager::CreateProfile)
        .Method("Clear", &CProfileManager::Clear)
        .Method("GetSavesFolder", &CProfileManager::GetSavesFolder)
        .Method("GetCorruptFlag", &CProfileManager::GetCorruptFlag)
        .Method("SetCorruptFlag", &CProfileManager::SetCorruptFlag);
    scope.AddClass(manager);
    AddInstanceTable<CProfileManager>(scope, "g_ProfileManager");
}

} // namespace kx::bindings
