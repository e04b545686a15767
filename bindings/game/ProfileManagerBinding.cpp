// "CProfileManager" in "game", and "game.g_ProfileManager.Instance". A number picks the index forms of
// SetCurrentProfile and GetProfile, a text the name forms.
#include "bindings/game/GameDeclarers.h"
#include "game/player/profiles/ProfileManager.h"

namespace kx::bindings {

namespace {

using game::CProfile;
using game::CProfileManager;

constexpr auto kSelectByName =
    static_cast<void (CProfileManager::*)(const std::u16string&)>(&CProfileManager::SetCurrentProfile);
constexpr auto kSelectByIndex = static_cast<void (CProfileManager::*)(unsigned)>(&CProfileManager::SetCurrentProfile);
constexpr auto kByIndex =
    static_cast<const CProfile* (CProfileManager::*)(unsigned) const>(&CProfileManager::GetProfile);
constexpr auto kByName =
    static_cast<const CProfile* (CProfileManager::*)(const std::u16string&) const>(&CProfileManager::GetProfile);

} // namespace

void DeclareProfileManager(NamespaceDeclaration& game)
{
    kxbind::i::ClassDeclaration<CProfileManager> manager("CProfileManager");
    manager.Method("Save", &CProfileManager::Save)
        .Method("SetCurrentProfile", kSelectByName)
        .Method("SetCurrentProfile", kSelectByIndex)
        .Method("EnumProfiles", &CProfileManager::EnumProfiles)
        .Method("GetProfile", kByIndex)
        .Method("GetProfile", kByName)
        .Method("GetCurrentProfile", &CProfileManager::GetCurrentProfile)
        .Method("Rename", &CProfileManager::Rename)
        .Method("DeleteProfile", &CProfileManager::DeleteProfile)
        .Method("CreateProfile", &CProfileManager::CreateProfile)
        .Method("Clear", &CProfileManager::Clear)
        .Method("GetSavesFolder", &CProfileManager::GetSavesFolder)
        .Method("GetCorruptFlag", &CProfileManager::GetCorruptFlag)
        .Method("SetCorruptFlag", &CProfileManager::SetCorruptFlag);
    game.AddClass(manager);
    DeclareInstanceTable<CProfileManager>(game, "g_ProfileManager");
}

} // namespace kx::bindings
