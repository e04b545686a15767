#pragma once
// The achievement statistics of one profile: four counters and two sets of level ids that the scripts fill
// and read back; stored as the element "ach_stats" of the profile in "saves.xml".

#include "game/player/profiles/ScriptText.h"

#include <set>
#include <string>

namespace kx::core {
class CSettingsGroup;
}
namespace kx::misc {
class CXmlElement;
}

namespace game {

struct CProfileAchievementsStats {
    // Scripts see these as "RightClicksInSuccess", "HogObjectsFoundInSuccess", "GameTime" and "HogTime".
    int rightClicks = 0;
    int hogObjects = 0;
    int gameTime = 0;
    int hogTime = 0;

    void AddEasyLevel(const std::string& id)
    {
        NoteScriptText("AddEasyLevel", id);
        easyLevels.insert(id);
    }
    void AddHardLevel(const std::string& id)
    {
        NoteScriptText("AddHardLevel", id);
        hardLevels.insert(id);
    }
    int EnumEasyLevels() const { return static_cast<int>(easyLevels.size()); }
    int EnumHardLevels() const { return static_cast<int>(hardLevels.size()); }

    void LoadXml(const kx::core::CSettingsGroup& achStats);
    void SaveXml(kx::misc::CXmlElement& achStats) const;

    // Byte-wise order, which is the order of the file.
    std::set<std::string> easyLevels;
    std::set<std::string> hardLevels;
};

} // namespace game
