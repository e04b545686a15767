// The "ach_stats" element of a profile.
#include "core/settings/Settings.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"
#include "game/player/profiles/ProfileAchievementsStats.h"

#include <gtest/gtest.h>

namespace {

using game::CProfileAchievementsStats;

std::string Written(const CProfileAchievementsStats& stats)
{
    kx::misc::CXmlWriter writer(false);
    {
        // The inner scope ends the element before GetText is called, so the returned text includes
        // the closing tag.
        kx::misc::CXmlElement element(writer, "ach_stats");
        stats.SaveXml(element);
    }
    return writer.GetText();
}

// Returns void because ASSERT_TRUE needs it. A failed parse leaves only this helper: the calling
// test goes on with stats unchanged.
void Read(CProfileAchievementsStats& stats, const std::string& element)
{
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + element;
    kx::core::CSettings tree;
    ASSERT_TRUE(tree.LoadXmlBuffer(xml.data(), xml.size()));
    stats.LoadXml(tree.GetChild("ach_stats"));
}

TEST(AchievementsStats, WrittenInByteOrderWithoutDuplicatesAndReadBack)
{
    CProfileAchievementsStats stats;
    stats.rightClicks = 1, stats.hogObjects = 2, stats.gameTime = 3, stats.hogTime = -4;
    // The second "b" is dropped, so four calls leave three ids. Byte order puts "B" (0x42) before
    // "a&" (0x61) and "b" (0x62).
    for (const char* id : {"b", "B", "a&", "b"})
        stats.AddEasyLevel(id);
    EXPECT_EQ(stats.EnumEasyLevels(), 3);
    EXPECT_EQ(stats.EnumHardLevels(), 0);
    const std::string xml = Written(stats);
    EXPECT_EQ(xml, "<ach_stats right_clicks=\"1\" hog_objects=\"2\" game_time=\"3\" hog_time=\"-4\" >\n"
                   "<easy >\n<level id=\"B\" />\n<level id=\"a&amp;\" />\n<level id=\"b\" />\n</easy>\n"
                   "<hard />\n</ach_stats>\n");

    CProfileAchievementsStats back;
    Read(back, xml);
    // Comparing the rewritten text covers the counters, both lists and the unescaping of "&amp;"
    // at once.
    EXPECT_EQ(Written(back), xml);
}

TEST(AchievementsStats, ReadingTakesEveryChildAndKeepsAbsentCounters)
{
    CProfileAchievementsStats stats;
    stats.gameTime = 50;
    stats.AddHardLevel("old");
    // The child's element name is not looked at, so "other" counts too, and a child without an id
    // adds the empty string.
    Read(stats, "<ach_stats right_clicks=\"8\" ><easy><level id=\"x\"/><other id=\"y\"/><level/></easy></ach_stats>");
    EXPECT_EQ(stats.rightClicks, 8);
    EXPECT_EQ(stats.gameTime, 50);
    EXPECT_EQ(stats.easyLevels, (std::set<std::string>{"", "x", "y"}));
    EXPECT_TRUE(stats.hardLevels.empty()) << "an absent list reads as empty";

    Read(stats, "<nothing/>");
    EXPECT_EQ(stats.rightClicks, 8);
    EXPECT_TRUE(stats.easyLevels.empty());
}

} // namespace
