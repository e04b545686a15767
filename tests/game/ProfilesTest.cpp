// Profiles and their manager: round trips through "saves.xml", names, guids and the save files they name.
#include "game/player/profiles/ProfileManager.h"
#include "game/player/profiles/ProfileNames.h"
#include "tests/game/GameTestUtil.h"

#include <gtest/gtest.h>

namespace {

using game::CProfile;
using game::CProfileManager;
using kx::test::SavesDir;

// Points the manager at the scratch folder and then loads, in that order because Load reads from
// the folder set last. The folder need not exist yet: a first Load without one simply leaves no
// profiles.
CProfileManager& Loaded(CProfileManager& manager, const SavesDir& dir)
{
    manager.SetSavesFolder(dir.WideFolder());
    manager.Load();
    return manager;
}

// The first manager writes and goes out of scope, and a second one reads the same folder, so the
// values checked below can only have come through the file.
TEST(Profiles, SavedProfileComesBackWithEveryField)
{
    SavesDir dir;
    {
        CProfileManager manager;
        Loaded(manager, dir);
        // Created first and not made current, so finding the current profile at index 1 later
        // proves that the choice was stored; the fallback would pick index 0.
        manager.CreateProfile(u"Other", false);
        // The name mixes a non-ASCII letter with quotes and markup characters, which have to be
        // escaped in an XML attribute and restored on reading.
        CProfile& p = *manager.CreateProfile(u"Zo\u00eb \"<&>\"", true);
        p.SetGameGUID(u"game-1");
        p.SetPointsCount(1), p.SetHintsCount(2), p.SetThermometerPoints(3), p.SetAlphaThermometerPoints(4);
        p.SetHintsUseCount(5), p.SetHintsUseFlag(6);
        // Step, step type and level state go into the record of the save type in use. These three
        // must come before the switch to Bonus; the same setters after it fill the other record.
        p.SetStep(u"base step"), p.SetStepType(1), p.SetLevelState(2);
        p.SetSaveGameType(CProfile::SaveGameTypeBonus);
        p.SetStep(u"bonus step"), p.SetStepType(0), p.SetLevelState(1);
        p.SetVariableValue("b\"<v>", 9), p.SetVariableValue("a", -1);
        p.SetComicsStepAvailable("c&1"), p.SetLevelStepAvailable("l2"), p.SetLevelStepAvailable("l1");
        p.GetAchievementsStats().gameTime = 77;
        p.GetAchievementsStats().AddHardLevel("h");
        ASSERT_TRUE(manager.Save());
    }
    CProfileManager manager;
    Loaded(manager, dir);
    ASSERT_EQ(manager.EnumProfiles(), 2u);
    CProfile* p = manager.GetCurrentProfile();
    ASSERT_EQ(p, manager.GetProfile(1u));
    EXPECT_EQ(p->GetName(), u"Zo\u00eb \"<&>\"");
    EXPECT_TRUE(game::IsSafeGuid(p->GetGUID()));
    EXPECT_NE(p->GetGUID(), manager.GetProfile(0u)->GetGUID());
    EXPECT_EQ(p->GetGameGUID(), u"game-1");
    // Packs six one-digit fields into one number, 1 * 100000 + 2 * 10000 + 3 * 1000 + 4 * 100 + 5
    // * 10 + 6 = 123456, so a lost or swapped field shows up as a wrong digit.
    EXPECT_EQ(p->GetPointsCount() * 100000 + p->GetHintsCount() * 10000 + p->GetThermometerPoints() * 1000 +
                  p->GetAlphaThermometerPoints() * 100 + p->GetHintsUseCount() * 10 + p->GetHintsUseFlag(),
              123456);
    // The profile was saved with Bonus in use, yet a loaded one starts with Base: both records are
    // stored, the selection is not.
    EXPECT_EQ(p->GetSaveGameType(), CProfile::SaveGameTypeBase);
    EXPECT_EQ(p->GetStep(), u"base step");
    EXPECT_EQ(p->GetStepType(), 1);
    EXPECT_EQ(p->GetLevelState(), 2);
    p->SetSaveGameType(CProfile::SaveGameTypeBonus);
    EXPECT_EQ(p->GetStep(), u"bonus step");
    EXPECT_EQ(p->GetStepType(), 0);
    EXPECT_EQ(p->GetLevelState(), 1);
    EXPECT_EQ(p->GetVariableValue("b\"<v>"), 9);
    EXPECT_EQ(p->GetVariableValue("a"), -1);
    // An unset variable reads as 0, so callers cannot tell it from one stored as 0.
    EXPECT_EQ(p->GetVariableValue("absent"), 0);
    EXPECT_TRUE(p->IsComicsStepAvailable("c&1"));
    // Comics steps and level steps are separate sets: an id added to one is not found in the
    // other.
    EXPECT_FALSE(p->IsLevelStepAvailable("c&1"));
    EXPECT_TRUE(p->IsLevelStepAvailable("l1") && p->IsLevelStepAvailable("l2"));
    EXPECT_EQ(p->GetAchievementsStats().gameTime, 77);
    EXPECT_EQ(p->GetAchievementsStats().EnumHardLevels(), 1);
}

TEST(Profiles, ReadingFollowsTheFileRules)
{
    SavesDir dir;
    // The text repeats an attribute, repeats a variable, gives one record an index out of range
    // and another none, and adds an unknown element. None of these may make the load fail.
    dir.WritePair("<Profiles current_profile_name=\"\" current_profile_name=\"\" >\n"
                  "<profile name=\"First\" points_count=\"4\" >\n"
                  "<var name=\"v\" value=\"1\" />\n<var name=\"v\" value=\"2\" />\n"
                  "<aditional_levels_info index=\"7\" step=\"ignored\" />\n"
                  "<aditional_levels_info step=\"ignored too\" />\n"
                  "</profile>\n"
                  "<profile name=\"Second\" save_game_CRC=\"\" step=\"\" />\n"
                  "<other name=\"Not a profile\" />\n"
                  "</Profiles>\n");
    CProfileManager manager;
    Loaded(manager, dir);
    ASSERT_EQ(manager.EnumProfiles(), 2u);
    // No profile has an empty name: the first becomes current.
    ASSERT_EQ(manager.GetCurrentProfile(), manager.GetProfile(0u));
    CProfile* first = manager.GetCurrentProfile();
    // Of two variables with the same name the later one wins: 1 is read first, then replaced by 2.
    EXPECT_EQ(first->GetVariableValue("v"), 2);
    EXPECT_EQ(first->GetPointsCount(), 4);
    EXPECT_TRUE(game::IsSafeGuid(first->GetGUID())) << "a profile without guid keeps the generated one";
    first->SetSaveGameType(CProfile::SaveGameTypeBonus);
    EXPECT_EQ(first->GetStep(), u"") << "records with a bad index are ignored";
    // An empty checksum attribute reads as 0, which differs from the -1 of a record that was never
    // given one.
    EXPECT_EQ(manager.GetProfile(1u)->GetRecord(CProfile::SaveGameTypeBase).saveGameCRC, 0);
}

TEST(Profiles, NamesMatchIgnoringCase)
{
    // The Cyrillic pair differs in the case of every letter, so both sides need folding. The last
    // pair lies outside the basic plane and takes two UTF-16 units, which must pass through
    // unharmed.
    const struct {
        std::u16string a, b;
        bool match;
    } cases[] = {{u"bob", u"BOB", true},
                 {u"\u00e9mile", u"\u00c9MILE", true},
                 {u"\u0416\u0443\u043a", u"\u0436\u0423\u041a", true},
                 {u"bob", u"bobby", false},
                 {u"", u"", true},
                 {u"bo b", u"bob", false},
                 {u"\U0001F600", u"\U0001F600", true}};
    for (const auto& c : cases)
        EXPECT_EQ(game::ProfileNamesMatch(c.a, c.b), c.match);
}

TEST(Profiles, ManagerOperationsFindTheFirstMatchingName)
{
    CProfileManager manager;
    CProfile* ann = manager.CreateProfile(u"Ann", false);
    CProfile* bob = manager.CreateProfile(u"Bob", false);
    manager.CreateProfile(u"BOB", false);
    // "Bob" and "BOB" may coexist, and a lookup returns the one created earlier.
    EXPECT_EQ(manager.GetProfile(u"bob"), bob);
    EXPECT_EQ(manager.GetProfile(u"nobody"), nullptr);
    EXPECT_EQ(manager.GetProfile(3u), nullptr);

    manager.SetCurrentProfile(u"nobody");
    EXPECT_EQ(manager.GetCurrentProfile(), ann) << "no match: the first profile";
    manager.SetCurrentProfile(7u);
    EXPECT_EQ(manager.GetCurrentProfile(), ann);
    manager.SetCurrentProfile(1u);
    EXPECT_EQ(manager.GetCurrentProfile(), bob);

    manager.Rename(u"ANN", u"Anna");
    EXPECT_EQ(ann->GetName(), u"Anna");

    // Deleting by another letter case removes the current profile and clears it.
    manager.DeleteProfile(u"bOb");
    // Deleting the current profile picks no successor, so callers must expect null until another
    // is set.
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager.EnumProfiles(), 2u);
    // Only the first match was deleted; "BOB" moved down from index 2 to 1.
    EXPECT_EQ(manager.GetProfile(1u)->GetName(), u"BOB");
    manager.DeleteProfile(u"nobody");
    EXPECT_EQ(manager.EnumProfiles(), 2u);
    manager.Clear();
    EXPECT_EQ(manager.EnumProfiles(), 0u);
    EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
    // Scripts may still hold removed profiles: they stay readable (the sanitizer build checks) and detached.
    EXPECT_EQ(bob->GetName(), u"Bob");
    EXPECT_EQ(ann->GetName(), u"Anna");
    ann->SetPointsCount(3);
    EXPECT_EQ(manager.GetProfile(u"Anna"), nullptr);
}

TEST(Profiles, SaveFilesAreNamedChecksummedAndDeletedPerType)
{
    SavesDir dir;
    // The instance is shared by the whole process, so Clear runs before loading to drop profiles
    // of earlier tests, and again at the end to leave none behind.
    CProfileManager& manager = CProfileManager::Instance();
    manager.Clear();
    Loaded(manager, dir);
    CProfile* p = manager.CreateProfile(u"Ann", true);
    const std::u16string guid = p->GetGUID();
    EXPECT_EQ(p->GetSaveFileName(), dir.WideFolder() + u"/" + guid + u".sav");
    EXPECT_TRUE(p->CheckSaveFileCRC()) << "a missing file and a new record both give -1";

    kx::test::WriteFileBytes(dir.Folder() / (kx::core::NarrowPath(guid) + ".sav"), "abc");
    // The file now exists while the record still holds -1, so the check fails until
    // UpdateSaveFileCRC stores the file's checksum.
    EXPECT_FALSE(p->CheckSaveFileCRC());
    p->UpdateSaveFileCRC();
    EXPECT_TRUE(p->CheckSaveFileCRC());
    // The check after an update would pass with any consistent checksum. The fixed value for "abc"
    // also catches a changed algorithm, under which stored checksums would stop matching.
    EXPECT_EQ(p->GetRecord(CProfile::SaveGameTypeBase).saveGameCRC, -899311408);

    p->SetSaveGameType(CProfile::SaveGameTypeBase);
    // Choosing Base while it is already in use does not mark its record as used; moving to Bonus
    // below does mark that one.
    EXPECT_FALSE(p->GetRecord(CProfile::SaveGameTypeBase).used);
    p->SetSaveGameType(CProfile::SaveGameType(5));
    EXPECT_EQ(p->GetSaveGameType(), CProfile::SaveGameTypeBase) << "a type without a record is refused";
    p->SetSaveGameType(CProfile::SaveGameTypeBonus);
    EXPECT_TRUE(p->GetRecord(CProfile::SaveGameTypeBonus).used);
    EXPECT_EQ(p->GetSaveFileName(), dir.WideFolder() + u"/" + guid + u"_bonus.sav");
    kx::test::WriteFileBytes(dir.Folder() / (kx::core::NarrowPath(guid) + "_bonus.sav"), "x");

    // Bonus is in use at this point, so its save file goes with the profile while the base one
    // stays on disk.
    manager.DeleteProfile(u"ann");
    EXPECT_FALSE(std::filesystem::exists(dir.Folder() / (kx::core::NarrowPath(guid) + "_bonus.sav")));
    EXPECT_TRUE(std::filesystem::exists(dir.Folder() / (kx::core::NarrowPath(guid) + ".sav")));
    manager.Clear();
}

// Guids come from a file that anyone can rewrite with a matching checksum.
TEST(Profiles, CraftedGuidsNeverBecomePaths)
{
    // Made of permitted letters only, so its length alone is what gets it refused.
    const std::string tooLong(65, 'a');
    const std::string crafted[] = {"../x", "/tmp/x", "a/b", "..", "x\\y", "a b", tooLong};
    SavesDir dir;
    std::string xml = "<Profiles current_profile_name=\"p0\" >\n";
    for (size_t i = 0; i < std::size(crafted); ++i)
        xml += "<profile name=\"p" + std::to_string(i) + "\" guid=\"" + crafted[i] + "\" />\n";
    xml += "<profile name=\"fine\" guid=\"Ab-0_9\" />\n</Profiles>\n";
    dir.WritePair(xml);
    // What "../x" would name if it were taken as it is.
    kx::test::WriteFileBytes(dir.Path() / "x.sav", "keep me");

    CProfileManager& manager = CProfileManager::Instance();
    manager.Clear();
    Loaded(manager, dir);
    // A refused guid does not cost the player the profile: all seven are kept beside "fine", eight
    // in total, each with a replacement guid.
    ASSERT_EQ(manager.EnumProfiles(), std::size(crafted) + 1);
    for (size_t i = 0; i < std::size(crafted); ++i) {
        const CProfile* p = manager.GetProfile(unsigned(i));
        EXPECT_NE(kx::core::NarrowPath(p->GetGUID()), crafted[i]);
        EXPECT_TRUE(game::IsSafeGuid(p->GetGUID()));
        const std::u16string file = p->GetSaveFileName();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The next check looks past the folder and its slash for another separator, which
        // would mean a subfolder.
        EXPECT_EQ(file.rfind(dir.WideFolder() + u"/", 0), 0u);
        EXPECT_EQ(file.find(u'/', dir.WideFolder().size() + 1), std::u16string::npos);
    }
    EXPECT_EQ(manager.GetProfile(u"fine")->GetGUID(), u"Ab-0_9");
    // Deleting a profile also deletes its save file, so this is the step that would remove "x.sav"
    // if "../x" had been kept.
    for (size_t i = 0; i < std::size(crafted); ++i)
        manager.DeleteProfile(u"p" + kx::core::WidePath(std::to_string(i)));
    EXPECT_EQ(kx::test::ReadFileBytes(dir.Path() / "x.sav"), "keep me");
    manager.Clear();
}

TEST(Profiles, ValidNamesHoldSomethingOtherThanSpaces)
{
    // Only the space character counts as blank here: a lone tab is accepted as a name.
    EXPECT_FALSE(game::IsValidProfileName(u""));
    EXPECT_FALSE(game::IsValidProfileName(u"   "));
    EXPECT_TRUE(game::IsValidProfileName(u" a"));
    EXPECT_TRUE(game::IsValidProfileName(u"\t"));
}

} // namespace
