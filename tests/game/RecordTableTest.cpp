// Placing scores in the record table.
#include "game/player/records/RecordTable.h"
#include "core/settings/Settings.h"
#include "game/player/profiles/Profile.h"
#include "game/player/profiles/ProfileManager.h"
#include "tests/game/GameTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using game::CProfile;
using game::CRecordTable;

// The game guid is set explicitly because the table tells players apart by it, not by name: two
// calls with the same guid stand for one player even when the names differ.
CProfile Player(const char16_t* name, const char16_t* gameGuid)
{
    CProfile profile(name);
    profile.SetGameGUID(gameGuid);
    return profile;
}

// "name:score" from best to worst.
std::vector<std::string> Entries(CRecordTable& table)
{
    std::vector<std::string> out;
    // Each UTF-16 unit is narrowed to one char, so names used in these tests must be ASCII to
    // compare correctly.
    for (CRecordTable::Iterator it = table.GetRecords(); !it.IsEnd(); it.Next())
        out.push_back(std::string(it.Get().name.begin(), it.Get().name.end()) + ":" + std::to_string(it.Get().score));
    return out;
}

// The default name "P" makes an unused row show up as "P:0" in Entries, easy to tell from a placed
// score.
const kx::core::CSettings& FillerConstants()
{
    static kx::core::CSettings tree;
    // The tree is static and parsed only while it has no children, so later calls reuse the same
    // constants.
    if (tree.GetChildren().empty()) {
        const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Constants><records_window def_player_name=\"P\"/></Constants>";
        tree.LoadXmlBuffer(xml.data(), xml.size());
    }
    return tree;
}

TEST(RecordTable, DefaultNameComesFromTheRecordsWindow)
{
    // The three cases are the attribute present, the attribute missing and the whole element
    // missing; the last two must both fall back to "Player".
    const struct {
        const char* constants;
        const char16_t* name;
    } cases[] = {{"<Constants><records_window def_player_name=\"Gast\"/></Constants>", u"Gast"},
                 {"<Constants><records_window/></Constants>", u"Player"},
                 {"<Constants/>", u"Player"}};
    for (const auto& c : cases) {
        const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") + c.constants;
        kx::core::CSettings tree;
        ASSERT_TRUE(tree.LoadXmlBuffer(xml.data(), xml.size()));
        EXPECT_EQ(CRecordTable(tree.GetChild("Constants")).GetDefaultPlayerName(), c.name) << c.constants;
    }
}

TEST(RecordTable, BeforeClearNothingIsPlaced)
{
    // Clear is what fills the table with rows. Without it there is no lower score to displace, so
    // even 100 is refused with -1.
    CRecordTable table(kx::core::CSettingsGroup::Empty());
    EXPECT_EQ(table.AddRecord(Player(u"A", u"a"), 100), -1);
    EXPECT_TRUE(table.GetRecords().IsEnd());
}

TEST(RecordTable, PlacementFollowsScoresAndGameGuids)
{
    // The expected value is what AddRecord returns: the position counted from 1, or -1 when the
    // score is refused.
    struct Step {
        const char16_t* name;
        const char16_t* gameGuid;
        int score;
        int expected;
    };
    // A new entry needs a strictly lower score to displace, so C's 30 lands third, behind B's 30.
    // A known guid with an equal or better score updates its own entry: B2 with 80 turns B's 30
    // into the first row, and "P:0" in third place shows that no "B:30" stayed behind. A worse
    // score leaves the old entry alone and is placed as a new one, as with A's 50 and 20.
    const struct {
        const char* title;
        std::vector<Step> steps;
        int lastPos;
        std::vector<std::string> top;
    } cases[] = {
        {"zero from an empty game guid refreshes the first filler", {{u"A", u"", 0, 1}}, 1, {"A:0", "P:0", "P:0"}},
        {"zero from a game guid finds no lower score", {{u"A", u"a", 0, -1}}, -1, {"P:0", "P:0", "P:0"}},
        {"lower, then equal scores go after the earlier ones",
         {{u"A", u"a", 50, 1}, {u"B", u"b", 30, 2}, {u"C", u"c", 30, 3}},
         3,
         {"A:50", "B:30", "C:30", "P:0"}},
        {"an improved score moves the one entry of its game guid",
         {{u"A", u"a", 50, 1}, {u"B", u"b", 30, 2}, {u"B2", u"b", 80, 1}},
         1,
         {"B2:80", "A:50", "P:0"}},
        {"an equal score refreshes the name", {{u"A", u"a", 50, 1}, {u"A2", u"a", 50, 1}}, 1, {"A2:50", "P:0"}},
        {"a lower score of a listed game guid adds a second entry",
         {{u"A", u"a", 50, 1}, {u"A", u"a", 20, 2}},
         2,
         {"A:50", "A:20", "P:0"}},
        {"a refused score keeps the last position", {{u"A", u"a", 5, 1}, {u"X", u"x", 0, -1}}, 1, {"A:5", "P:0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        CRecordTable table(FillerConstants().GetChild("Constants"));
        table.Clear();
        EXPECT_EQ(Entries(table).size(), 10u);
        for (const Step& step : c.steps)
            EXPECT_EQ(table.AddRecord(Player(step.name, step.gameGuid), step.score), step.expected);
        // Only an accepted score moves this position: after A's 5 at place 1, the refused 0 of X
        // leaves it at 1.
        EXPECT_EQ(table.GetLastRecordPos(), c.lastPos);
        const std::vector<std::string> entries = Entries(table);
        // The size must hold before the next line, which takes the first rows by iterator offset;
        // each case lists only as many rows as it cares about.
        ASSERT_EQ(entries.size(), 10u);
        EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + c.top.size()), c.top);
    }
}

// Players as a game makes them (the manager's CreateProfile) and as saves of before game guids bring them back
// (an empty "game_guid"): each keeps an entry of their own, whoever scores better later.
TEST(RecordTable, ASecondPlayersRecordStandsBesideTheFirst)
{
    kx::test::SavesDir dir;
    dir.WritePair("<Profiles current_profile_name=\"Ann\" >\n"
                  "<profile name=\"Ann\" guid=\"aa\" game_guid=\"\" />\n"
                  "<profile name=\"Bob\" guid=\"bb\" game_guid=\"\" />\n</Profiles>\n");
    game::CProfileManager loaded;
    loaded.SetSavesFolder(dir.WideFolder());
    loaded.Load();
    ASSERT_EQ(loaded.EnumProfiles(), 2u);
    game::CProfileManager made;
    made.CreateProfile(u"Ann", false);
    made.CreateProfile(u"Bob", false);
    // Both ways of obtaining a profile run through the same scores, each with a fresh table.
    for (const game::CProfileManager* players : {&loaded, &made}) {
        SCOPED_TRACE(players == &loaded ? "loaded" : "made");
        const CProfile& ann = *players->GetProfile(u"Ann");
        const CProfile& bob = *players->GetProfile(u"Bob");
        // If the two shared a guid, even an empty one, Bob's 700 would count as an improvement of
        // Ann's 500 and overwrite her row.
        EXPECT_FALSE(ann.GetGameGUID().empty());
        EXPECT_NE(ann.GetGameGUID(), bob.GetGameGUID());
        CRecordTable table(FillerConstants().GetChild("Constants"));
        table.Clear();
        EXPECT_EQ(table.AddRecord(ann, 500), 1);
        EXPECT_EQ(table.AddRecord(bob, 700), 1);
        // Ann's 800 beats her own 500, so that row is raised and moves above Bob's 700. The filler
        // in third place proves that the 500 is gone.
        EXPECT_EQ(table.AddRecord(ann, 800), 1);
        const std::vector<std::string> entries = Entries(table);
        EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + 3),
                  (std::vector<std::string>{"Ann:800", "Bob:700", "P:0"}));
    }
}

TEST(RecordTable, TheWorstEntryDropsOutOfAFullTable)
{
    CRecordTable table(FillerConstants().GetChild("Constants"));
    table.Clear();
    // Guids "a" to "j" are all different, so the scores 10 to 100 take ten rows and push out every
    // filler.
    for (int i = 1; i <= 10; ++i)
        table.AddRecord(Player(u"N", std::u16string(1, char16_t(u'a' + i)).c_str()), i * 10);
    EXPECT_EQ(table.AddRecord(Player(u"Low", u"low"), 5), -1);
    // Five scores, 100 down to 60, are better than 55, which gives position 6, or index 5 in the
    // list. The 10 falls off the end and 20 becomes the last row.
    EXPECT_EQ(table.AddRecord(Player(u"Mid", u"mid"), 55), 6);
    const std::vector<std::string> entries = Entries(table);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries.front(), "N:100");
    EXPECT_EQ(entries[5], "Mid:55");
    EXPECT_EQ(entries.back(), "N:20");
    table.Clear();
    EXPECT_EQ(table.GetLastRecordPos(), -1);
    EXPECT_EQ(Entries(table).front(), "P:0");
}

// Scripts keep entries, their names and iterators: a change of the table ends every older iterator, and no entry
// memory is given back while the table lives (the sanitizer build reads the kept ones after each change).
TEST(RecordTable, KeptEntriesStayReadableAndOlderIteratorsEndWhenTheTableChanges)
{
    CRecordTable table(FillerConstants().GetChild("Constants"));
    table.Clear();
    // The pointers pile up over all the changes, so entries dropped by an early step are read
    // again after each later one.
    std::vector<const game::RecordInfo*> kept;
    const auto change = [&](const char* what, const std::function<void()>& step) {
        SCOPED_TRACE(what);
        CRecordTable::Iterator before = table.GetRecords();
        for (CRecordTable::Iterator it = table.GetRecords(); !it.IsEnd(); it.Next())
            kept.push_back(&it.Get());
        step();
        EXPECT_TRUE(before.IsEnd());
        // The length limit is loose on purpose; what matters is that the name of every kept entry
        // is read, which the address sanitizer reports if its memory was freed.
        for (const game::RecordInfo* entry : kept)
            EXPECT_LE(entry->name.size(), 8u);
        EXPECT_EQ(Entries(table).size(), 10u);
    };
    change("a placed score cuts the last entry", [&] { table.AddRecord(Player(u"A", u"a"), 10); });
    // The guid is already listed, so no row is added or cut, yet the reordering must still end
    // older iterators.
    change("a refreshed score sorts again", [&] { table.AddRecord(Player(u"A", u"a"), 20); });
    change("clear", [&] { table.Clear(); });
    CRecordTable::Iterator unchanged = table.GetRecords();
    // Zero is not above any filler and the guid "z" matches no row, so nothing is touched and the
    // iterator taken before stays usable.
    EXPECT_EQ(table.AddRecord(Player(u"Z", u"z"), 0), -1);
    EXPECT_FALSE(unchanged.IsEnd()) << "a refused score changes nothing";
    EXPECT_TRUE(CRecordTable::Iterator().IsEnd());
}

} // namespace
