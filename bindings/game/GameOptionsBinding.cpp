// "CGameOptions" in "game": on the main state with its methods and "game.g_GameOptions.Instance", elsewhere the
// difficulty constants alone. The screen mode record has no script class: GetScreenMode and SetScreenMode
// report so, and scripts change the mode through its two flags and ApplyOptionsChanges.
#include "bindings/game/GameBinder.h"
#include "bindings/game/InstanceTable.h"
#include "game/player/options/GameOptions.h"

namespace kx::bindings {

namespace {

using game::CGameOptions;

constexpr kxbind::i::IntConstant kDificultyLevels[] = {
    {"DificultyLevelNoirmal", CGameOptions::DificultyLevelNoirmal},
    {"DificultyLevelHard", CGameOptions::DificultyLevelHard},
};

// Scripts have always reached these two as non-const methods.
bool GetFullScreenMode(CGameOptions& options) { return options.GetFullScreenMode(); }
bool GetProportionsMode(CGameOptions& options) { return options.GetProportionsMode(); }

} // namespace

void DeclareGameOptions(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CGameOptions> options("CGameOptions");
    options.Method("UpdateLocalSettings", &CGameOptions::UpdateLocalSettings)
        .Method("Save", &CGameOptions::Save)
        .Method("RestoreOptions", &CGameOptions::RestoreOptions)
        .Method("RestoreResolution", &CGameOptions::RestoreResolution)
        .Method("GetDificultyLevel", &CGameOptions::GetDificultyLevel)
        .Method("SetDificultyLevel", &CGameOptions::SetDificultyLevel)
        .Method("SetSoundVolume", &CGameOptions::SetSoundVolume)
        .Method("GetSoundVolume", &CGameOptions::GetSoundVolume)
        .Method("SetMusicVolume", &CGameOptions::SetMusicVolume)
        .Method("GetMusicVolume", &CGameOptions::GetMusicVolume)
        .Method("SetVoiceVolume", &CGameOptions::SetVoiceVolume)
        .Method("GetVoiceVolume", &CGameOptions::GetVoiceVolume)
        .Method("GetScreenMode", &CGameOptions::GetScreenMode)
        .Method("SetScreenMode", &CGameOptions::SetScreenMode)
        .Method("GetBrightness", &CGameOptions::GetBrightness)
        .Method("SetBrightness", &CGameOptions::SetBrightness)
        .Method("IsCustomCursors", &CGameOptions::IsCustomCursors)
        .Method("SetCustomCursors", &CGameOptions::SetCustomCursors)
        .Function("GetFullScreenMode", &GetFullScreenMode)
        .Method("SetFullScreenMode", &CGameOptions::SetFullScreenMode)
        .Function("GetProportionsMode", &GetProportionsMode)
        .Method("SetProportionsMode", &CGameOptions::SetProportionsMode)
        .Method("ApplyOptionsChanges", &CGameOptions::ApplyOptionsChanges)
        .Method("ApplyMusicChanges", &CGameOptions::ApplyMusicChanges)
        .Constants(kDificultyLevels);
    scope.AddClass(options);
    AddInstanceTable<CGameOptions>(scope, "g_GameOptions");
}

void DeclareDificultyConstants(NamespaceDeclaration& scope)
{
    // On the main state the class with its methods (and these constants) stands already: a constants-only
    // record filed under the same type would take the methods from every options value pushed later.
    const kxbind::CHost* host = kxbind::CHost::GetDeclarationHost();
    if (host && host->FindGenericClass(kxbind::i::ClassKey<CGameOptions>()))
        return;
    kxbind::i::ClassDeclaration<CGameOptions> options("CGameOptions");
    options.Constants(kDificultyLevels);
    scope.AddClass(options);
}

} // namespace kx::bindings
