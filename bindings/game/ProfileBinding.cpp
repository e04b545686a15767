// "CProfile" in "game": one player's progress. A script-made profile belongs to its Lua value; those of the
// profile manager stay the engine's.
#include "bindings/game/GameBinder.h"
#include "bindings/std/StdArgs.h"
#include "game/player/profiles/Profile.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

#include <string>

namespace kx::bindings {

namespace {

using game::CProfile;

constexpr kxbind::i::IntConstant kConstants[] = {
    {"SaveGameTypeBase", CProfile::SaveGameTypeBase},
    {"SaveGameTypeBonus", CProfile::SaveGameTypeBonus},
    {"GameStepTypeLevel", CProfile::GameStepTypeLevel},
    {"GameStepTypeComics", CProfile::GameStepTypeComics},
    {"LevelStateTypeNew", CProfile::LevelStateTypeNew},
    {"LevelStateTypeInGame", CProfile::LevelStateTypeInGame},
    {"LevelStateTypeFinished", CProfile::LevelStateTypeFinished},
};

// A profile holds one record per save-game type: any other number is refused before it reaches the profile.
void SetSaveGameType(CProfile& profile, CProfile::SaveGameType type)
{
    if (type != CProfile::SaveGameTypeBase && type != CProfile::SaveGameTypeBonus)
        kxbind::i::FailCall("SetSaveGameType: the save game type is SaveGameTypeBase or SaveGameTypeBonus");
    profile.SetSaveGameType(type);
}

// Variable names and step ids are kept byte for byte (game/player/profiles/ScriptText.h): the whole Lua string,
// where a C text would end at its first zero byte and merge "a\0b" with "a".
using Name = kxbind::i::StringRef;
std::string Bytes(Name name) { return {name.data, name.length}; }

void SetVariableValue(CProfile& profile, Name name, int value) { profile.SetVariableValue(Bytes(name), value); }
int GetVariableValue(const CProfile& profile, Name name) { return profile.GetVariableValue(Bytes(name)); }
void SetComicsStepAvailable(CProfile& profile, Name id) { profile.SetComicsStepAvailable(Bytes(id)); }
void SetLevelStepAvailable(CProfile& profile, Name id) { profile.SetLevelStepAvailable(Bytes(id)); }
bool IsComicsStepAvailable(const CProfile& profile, Name id) { return profile.IsComicsStepAvailable(Bytes(id)); }
bool IsLevelStepAvailable(const CProfile& profile, Name id) { return profile.IsLevelStepAvailable(Bytes(id)); }

// The wide texts a profile keeps are whole too: "a\0b" stays apart from "a", and bytes that are not UTF-8 are refused.
using WholeName = kxbind::i::WholeName;
void SetName(CProfile& profile, WholeName name) { profile.SetName(name.Str()); }
void SetStep(CProfile& profile, WholeName step) { profile.SetStep(step.Str()); }
void SetGameGUID(CProfile& profile, WholeName guid) { profile.SetGameGUID(guid.Str()); }

} // namespace

void DeclareProfile(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CProfile> profile("CProfile");
    profile.Ctor<>()
        .Constants(kConstants)
        .Method("GetGUID", &CProfile::GetGUID)
        .Function("SetName", &SetName)
        .Method("GetName", &CProfile::GetName)
        .Method("GetStep", &CProfile::GetStep)
        .Function("SetStep", &SetStep)
        .Function("SetSaveGameType", &SetSaveGameType)
        .Method("GetSaveGameType", &CProfile::GetSaveGameType)
        .Method("GetStepType", &CProfile::GetStepType)
        .Method("SetStepType", &CProfile::SetStepType)
        .Method("GetPointsCount", &CProfile::GetPointsCount)
        .Method("SetPointsCount", &CProfile::SetPointsCount)
        .Method("GetHintsCount", &CProfile::GetHintsCount)
        .Method("SetHintsCount", &CProfile::SetHintsCount)
        .Method("GetThermometerPoints", &CProfile::GetThermometerPoints)
        .Method("SetThermometerPoints", &CProfile::SetThermometerPoints)
        .Method("GetAlphaThermometerPoints", &CProfile::GetAlphaThermometerPoints)
        .Method("SetAlphaThermometerPoints", &CProfile::SetAlphaThermometerPoints)
        .Method("GetSaveFileName", ConstOverload<>(&CProfile::GetSaveFileName))
        .Method("GetLevelState", &CProfile::GetLevelState)
        .Method("SetLevelState", &CProfile::SetLevelState)
        .Method("GetHintsUseCount", &CProfile::GetHintsUseCount)
        .Method("SetHintsUseCount", &CProfile::SetHintsUseCount)
        .Method("GetHintsUseFlag", &CProfile::GetHintsUseFlag)
        .Method("SetHintsUseFlag", &CProfile::SetHintsUseFlag)
        .Method("GetGameGUID", &CProfile::GetGameGUID)
        .Function("SetGameGUID", &SetGameGUID)
        .Function("SetComicsStepAvailable", &SetComicsStepAvailable)
        .Function("SetLevelStepAvailable", &SetLevelStepAvailable)
        .Function("IsComicsStepAvailable", &IsComicsStepAvailable)
        .Function("IsLevelStepAvailable", &IsLevelStepAvailable)
        .Function("SetVariableValue", &SetVariableValue)
        .Function("GetVariableValue", &GetVariableValue)
        .Method("GetAchievementsStats", Overload<>(&CProfile::GetAchievementsStats))
        .Method("UpdateSaveFileCRC", &CProfile::UpdateSaveFileCRC)
        .Method("CheckSaveFileCRC", &CProfile::CheckSaveFileCRC);
    scope.AddClass(profile);
}

} // namespace kx::bindings
