// "CProfileAchievementsStats" in "game": a profile's four counters as members, its level sets through methods.
#include "bindings/game/GameBinder.h"
#include "game/player/profiles/ProfileAchievementsStats.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

namespace {

using game::CProfileAchievementsStats;

// Level ids are kept byte for byte (game/player/profiles/ScriptText.h): the whole Lua string, where a C text would
// end at its first zero byte.
void AddEasyLevel(CProfileAchievementsStats& stats, kxbind::i::StringRef id)
{
    stats.AddEasyLevel({id.data, id.length});
}
void AddHardLevel(CProfileAchievementsStats& stats, kxbind::i::StringRef id)
{
    stats.AddHardLevel({id.data, id.length});
}

} // namespace

void DeclareProfileAchievementsStats(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CProfileAchievementsStats> stats("CProfileAchievementsStats");
    stats.Member("RightClicksInSuccess", &CProfileAchievementsStats::rightClicks)
        .Member("HogObjectsFoundInSuccess", &CProfileAchievementsStats::hogObjects)
        .Member("GameTime", &CProfileAchievementsStats::gameTime)
        .Member("HogTime", &CProfileAchievementsStats::hogTime)
        .Function("AddEasyLevel", &AddEasyLevel)
        .Function("AddHardLevel", &AddHardLevel)
        .Method("EnumEasyLevels", &CProfileAchievementsStats::EnumEasyLevels)
        .Method("EnumHardLevels", &CProfileAchievementsStats::EnumHardLevels);
    scope.AddClass(stats);
}

} // namespace kx::bindings
