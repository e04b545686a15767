/*
 * Writes a profile's achievement counters as attributes and its two sets of level ids as child
 * lists, and reads them back. SaveXml and LoadXml use the same names, so a change to one needs the
 * same change in the other.
 */
#include "game/player/profiles/ProfileAchievementsStats.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "core/xml/XmlElement.h"

namespace game {

namespace {

// The list element is written even for an empty set. Ids come out in the set's sorted order, so
// equal sets give the same text.
void SaveLevels(kx::misc::CXmlElement& parent, const char* name, const std::set<std::string>& ids)
{
    kx::misc::CXmlElement list(parent, name);
    for (const std::string& id : ids) {
        kx::misc::CXmlElement level(list, "level");
        WriteScriptText(level, "id", id);
    }
}

// Every child counts, whatever its name; a child without "id" adds the empty id.
void LoadLevels(const kx::core::CSettingsGroup& achStats, const char* name, std::set<std::string>& ids)
{
    // Cleared before the lookup, so a document without this list leaves the set empty instead of
    // keeping the ids of an earlier load.
    ids.clear();
    if (const kx::core::CSettingsGroup* list = achStats.GetChildRef(name))
        for (const auto& level : list->GetChildren())
            ids.insert(ReadScriptText(*level, "id"));
}

} // namespace

void CProfileAchievementsStats::SaveXml(kx::misc::CXmlElement& achStats) const
{
    achStats.Attr("right_clicks", kx::misc::IntToString(rightClicks));
    achStats.Attr("hog_objects", kx::misc::IntToString(hogObjects));
    achStats.Attr("game_time", kx::misc::IntToString(gameTime));
    achStats.Attr("hog_time", kx::misc::IntToString(hogTime));
    SaveLevels(achStats, "easy", easyLevels);
    SaveLevels(achStats, "hard", hardLevels);
}

// The level sets are replaced, not merged, and an id listed twice in the document counts once.
void CProfileAchievementsStats::LoadXml(const kx::core::CSettingsGroup& achStats)
{
    achStats.ReadValue("right_clicks", rightClicks);
    achStats.ReadValue("hog_objects", hogObjects);
    achStats.ReadValue("game_time", gameTime);
    achStats.ReadValue("hog_time", hogTime);
    LoadLevels(achStats, "easy", easyLevels);
    LoadLevels(achStats, "hard", hardLevels);
}

} // namespace game
