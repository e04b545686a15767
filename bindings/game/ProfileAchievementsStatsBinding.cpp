// "CProfileAchievementsStats" in "game": a profile's four counters as members, its level sets through methods.
#include "bindings/game/GameBinder.h"
#include "game/player/profiles/ProfileAchievementsStats.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

void DeclareProfileAchievementsStats(NamespaceDeclaration& scope)
{
    using game::CProfileAchievementsStats;
    kxbind::i::ClassDeclaration<CProfileAchievementsStats> stats("CProfileAchievementsStats");
    stats.Member("RightClicksInSuccess", &CProfileAchievementsStats::rightClicks)
        .Member("HogObjectsFoundInSuccess", &CProfileAchievementsStats::hogObjects)
        .Member("GameTime", &CProfileAchievementsStats::gameTime)
        .Member("HogTime", &CProfileAchievementsStats::hogTime)
        .Method("AddEasyLevel", &CProfileAchievementsStats::AddEasyLevel)
        .Method("AddHardLevel", &CProfileAchievementsStats::AddHardLevel)
        .Method("EnumEasyLevels", &CProfileAchievementsStats::EnumEasyLevels)
        .Method("EnumHardLevels", &CProfileAchievementsStats::EnumHardLevels);
    scope.AddClass(stats);
}

} // namespace kx::bindings
