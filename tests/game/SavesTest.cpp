// "saves.xml" and "saves.xml.crc" on disk: the exact bytes, the checksum, and what survives bad files,
// failed writes and killed processes.
#include "core/xml/XmlReader.h"
#include "game/player/profiles/ProfileManager.h"
#include "game/player/profiles/SavesFile.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// gcc names the sanitizer build in a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KX_SAVES_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_SAVES_TEST_SANITIZED 1
#endif
#endif

namespace {

using game::CProfile;
using game::CProfileManager;
using game::CSavesFile;
using kx::test::SavesDir;
using kx::test::SourceFile;

constexpr const char* Golden = "tests/game/data/golden/";

CProfileManager& Loaded(CProfileManager& manager, const SavesDir& dir)
{
    manager.SetSavesFolder(dir.WideFolder());
    manager.Load();
    return manager;
}

TEST(SavesChecksum, ThreeBytesAbcGiveTheStoredValueOfOld)
{
    EXPECT_EQ(CSavesFile::Checksum("abc", true), -899311408);
    EXPECT_EQ(uint32_t(CSavesFile::Checksum("abc", true)), 0xCA6598D0u);
    // A missing or empty file has the checksum of a missing checksum file.
    EXPECT_EQ(CSavesFile::Checksum("", true), -1);
    EXPECT_EQ(CSavesFile::Checksum("abc", false), -1);
}

TEST(SavesChecksum, StoredTextIsReadAsPrintfWroteIt)
{
    SavesDir dir;
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {{"-899311408", -899311408}, {"  42", 42}, {"17\r\n", 17}, {"", -1}, {"x1", -1}, {"99999999999", -1}};
    for (const auto& c : cases) {
        kx::test::WriteFileBytes(dir.Path() / "c.crc", c.text);
        EXPECT_EQ(CSavesFile::ReadChecksum((dir.Path() / "c.crc").string()), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(CSavesFile::ReadChecksum((dir.Path() / "missing.crc").string()), -1);
}

// Bob's saves are from before every profile had a game guid: his empty one is filled in at load, and that is
// the one difference.
TEST(SavesGolden, LoadThenSaveGivesTheSameBytesForDocumentAndChecksum)
{
    SavesDir dir;
    std::filesystem::create_directories(dir.Folder());
    for (const char* name : {"saves.xml", "saves.xml.crc"})
        kx::test::WriteFileBytes(dir.File(name), SourceFile(std::string(Golden) + name));

    CProfileManager manager;
    Loaded(manager, dir);
    ASSERT_FALSE(manager.GetCorruptFlag());
    ASSERT_EQ(manager.EnumProfiles(), 2u);
    ASSERT_NE(manager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager.GetCurrentProfile()->GetName(), u"\u00c9mile & co");
    EXPECT_EQ(manager.GetCurrentProfile()->GetGameGUID(), u"g-77");
    const std::u16string bobs = manager.GetProfile(u"Bob")->GetGameGUID();
    EXPECT_FALSE(bobs.empty());
    EXPECT_NE(bobs, CProfile(u"Carl").GetGameGUID());

    std::filesystem::remove(dir.File("saves.xml"));
    std::filesystem::remove(dir.File("saves.xml.crc"));
    ASSERT_TRUE(manager.Save());
    std::string expected = SourceFile(std::string(Golden) + "saves.xml");
    const std::string empty = "name=\"Bob\" guid=\"ffee00\" save_game_CRC=\"-1\" game_guid=\"\"";
    ASSERT_NE(expected.find(empty), std::string::npos);
    expected.replace(expected.find(empty), empty.size(),
                     "name=\"Bob\" guid=\"ffee00\" save_game_CRC=\"-1\" game_guid=\"" +
                         std::string(bobs.begin(), bobs.end()) + "\"");
    EXPECT_EQ(dir.Read("saves.xml"), expected);
    EXPECT_EQ(CSavesFile::ReadChecksum(dir.File("saves.xml.crc").string()), CSavesFile::Checksum(expected, true));

    // Saved once, Bob's game guid stays his.
    CProfileManager again;
    Loaded(again, dir);
    EXPECT_EQ(again.GetProfile(u"Bob")->GetGameGUID(), bobs);
}

TEST(SavesFiles, WrittenFilesAreOwnerOnlyInAnOwnerOnlyFolder)
{
    SavesDir dir;
    CProfileManager manager;
    manager.SetSavesFolder(dir.WideFolder());
    manager.CreateProfile(u"Ann", true);
    ASSERT_TRUE(manager.Save());
    ASSERT_TRUE(manager.Save()); // the second save keeps the first as the backup
    EXPECT_EQ(kx::test::Mode(dir.Folder()), 0700u);
    for (const char* name : {"saves.xml", "saves.xml.crc", "saves.xml.bak", "saves.xml.bak.crc"})
        EXPECT_EQ(kx::test::Mode(dir.File(name)), 0600u) << name;
}

// A pair whose checksum fails: what is loaded, what is kept, and the flag the scripts see.
TEST(SavesCorrupt, BadPairIsKeptAsideAndTheLastGoodStateLoads)
{
    SavesDir dir;
    {
        CProfileManager manager;
        Loaded(manager, dir);
        manager.CreateProfile(u"Ann", true)->SetPointsCount(1);
        ASSERT_TRUE(manager.Save());
        manager.GetCurrentProfile()->SetPointsCount(2);
        ASSERT_TRUE(manager.Save());
    }
    std::string bad = dir.Read("saves.xml");
    bad[bad.size() / 2] ^= 0x20;
    kx::test::WriteFileBytes(dir.File("saves.xml"), bad);
    const std::string badChecksum = dir.Read("saves.xml.crc");

    CProfileManager manager;
    Loaded(manager, dir);
    // The last play was rolled back: the scripts can tell the player.
    EXPECT_TRUE(manager.GetCorruptFlag());
    ASSERT_NE(manager.GetCurrentProfile(), nullptr);
    EXPECT_EQ(manager.GetCurrentProfile()->GetPointsCount(), 1);

    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Folder()))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            aside.push_back(entry.path().filename().string());
    ASSERT_EQ(aside.size(), 2u);
    for (const std::string& name : aside) {
        EXPECT_EQ(dir.Read(name), name.rfind("saves.xml.crc", 0) == 0 ? badChecksum : bad) << name;
        EXPECT_EQ(kx::test::Mode(dir.File(name)), 0600u) << name;
    }

    // The good pair took the bad one's place: the next start loads it without a new copy aside.
    CProfileManager again;
    Loaded(again, dir);
    EXPECT_FALSE(again.GetCorruptFlag());
    EXPECT_EQ(again.GetCurrentProfile()->GetPointsCount(), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Folder()), {}), 6);
}

TEST(SavesCorrupt, WithoutAGoodBackupTheCorruptFlagIsSetAndTheFileSurvivesTheNextSave)
{
    const struct {
        const char* name;
        bool writeChecksum;
        const char* checksum;
    } cases[] = {{"checksum differs", true, "12345"}, {"checksum file missing", false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SavesDir dir;
        dir.WritePair("<Profiles current_profile_name=\"A\" ><profile name=\"A\" guid=\"aa\" /></Profiles>\n");
        const std::string document = dir.Read("saves.xml");
        if (c.writeChecksum)
            kx::test::WriteFileBytes(dir.File("saves.xml.crc"), c.checksum);
        else
            std::filesystem::remove(dir.File("saves.xml.crc"));

        CProfileManager manager;
        Loaded(manager, dir);
        EXPECT_TRUE(manager.GetCorruptFlag());
        EXPECT_EQ(manager.EnumProfiles(), 0u);
        EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
        ASSERT_TRUE(manager.Save());

        int kept = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Folder()))
            if (entry.path().filename().string().rfind("saves.xml.corrupt-", 0) == 0)
                kept += kx::test::ReadFileBytes(entry.path()) == document;
        EXPECT_EQ(kept, 1);
    }
}

// Names of the files kept aside in the saves folder, with their bytes.
std::map<std::string, std::string> KeptAside(const SavesDir& dir)
{
    std::map<std::string, std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Folder()))
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            kept[entry.path().filename().string()] = kx::test::ReadFileBytes(entry.path());
    return kept;
}

// A document nested deeper than the reader goes.
std::string TooDeep()
{
    std::string xml = "<Profiles current_profile_name=\"A\" ><profile name=\"A\" guid=\"aa\" />";
    for (int i = 0; i < 80; ++i)
        xml += "<n>";
    for (int i = 0; i < 80; ++i)
        xml += "</n>";
    return xml + "</Profiles>\n";
}

// Eighteen players, cut in the middle: what the lenient reader would keep is the first nine.
std::string CutShort()
{
    std::string xml = "<Profiles current_profile_name=\"p0\" >\n";
    for (int i = 0; i < 18; ++i)
        xml += "<profile name=\"p" + std::to_string(i) + "\" guid=\"g" + std::to_string(i) + "\" />\n";
    xml += "</Profiles>\n";
    return xml.substr(0, xml.find("<profile name=\"p9\""));
}

// Each with a checksum that matches it: whoever cut or wrote it wrote the checksum too.
TEST(SavesUnreadable, AMatchingPairThatIsNotWholeOrCannotBeReadIsKeptAsideAndNeverBecomesTheBackup)
{
    const std::string profile = "<profile name=\"A\" guid=\"aa\" />\n";
    const struct {
        const char* name;
        std::string xml;
        const char* problem;
    } cases[] = {
        {"nested too deep", TooDeep(), "elements nested deeper than 64"},
        {"cut short", CutShort(), "ends early: <Profiles> is not closed at line 2"},
        {"a document type", "<!DOCTYPE Profiles [ <!ENTITY a \"A\"> ]>\n<Profiles >\n" + profile + "</Profiles>\n",
         "markup that the saved files never hold"},
        {"an entity of its own", "<Profiles current_profile_name=\"&a;\" >\n" + profile + "</Profiles>\n",
         "an entity reference \"&a;\" that the saved files never hold at line 2"},
    };
    for (const auto& c : cases)
        for (const bool withBackup : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (withBackup ? ", with a good backup" : ", without a backup"));
            SavesDir dir;
            if (withBackup) {
                CProfileManager first;
                Loaded(first, dir);
                first.CreateProfile(u"Ann", true)->SetPointsCount(5);
                ASSERT_TRUE(first.Save());
                ASSERT_TRUE(first.Save());
            }
            dir.WritePair(c.xml);
            const std::string damaged = dir.Read("saves.xml");

            // Two runs of the game, each saving at exit.
            for (int run = 0; run < 2; ++run) {
                kx::test::CLogCapture log;
                CProfileManager manager;
                Loaded(manager, dir);
                EXPECT_EQ(manager.GetCorruptFlag(), run == 0) << run;
                if (run == 0) {
                    EXPECT_TRUE(log.Contains(std::string("saves.xml\" matches its checksum but ") + c.problem))
                        << log.Text();
                }
                if (withBackup) {
                    ASSERT_NE(manager.GetCurrentProfile(), nullptr) << run;
                    EXPECT_EQ(manager.GetCurrentProfile()->GetPointsCount(), 5) << run;
                } else {
                    EXPECT_EQ(manager.EnumProfiles(), 0u) << run;
                }
                ASSERT_TRUE(manager.Save());
            }
            const auto kept = KeptAside(dir);
            ASSERT_EQ(kept.size(), 2u);
            EXPECT_EQ(kept.begin()->second, damaged);
            EXPECT_NE(dir.Read("saves.xml.bak"), damaged);
        }
}

// A load checks and reads saves.xml in one pass, whichever pair it takes; the backup is read only when the main pair
// cannot be taken.
TEST(SavesRead, ALoadReadsTheDocumentItTakesOnce)
{
    const struct {
        const char* name;
        bool damageMain;
        size_t reads;
    } cases[] = {{"a good pair", false, 1}, {"a damaged pair and its backup", true, 1}};
    for (const auto& c : cases) {
        SavesDir dir;
        CProfileManager first;
        Loaded(first, dir);
        first.CreateProfile(u"Ann", true)->SetPointsCount(5);
        ASSERT_TRUE(first.Save());
        ASSERT_TRUE(first.Save());
        if (c.damageMain)
            kx::test::WriteFileBytes(dir.File("saves.xml"), "<?xml version=\"1.0\"?>\r\n<Profiles >\r\n");
        const size_t before = kx::misc::XmlDocumentsRead();
        CProfileManager manager;
        Loaded(manager, dir);
        EXPECT_EQ(kx::misc::XmlDocumentsRead() - before, c.reads) << c.name;
        ASSERT_NE(manager.GetCurrentProfile(), nullptr) << c.name;
        EXPECT_EQ(manager.GetCurrentProfile()->GetPointsCount(), 5) << c.name;
        EXPECT_EQ(manager.GetCorruptFlag(), c.damageMain) << c.name;
    }
}

// A script's names and ids that are not UTF-8 are said once where they are given, saved so that saves.xml stays UTF-8,
// and read back byte for byte at every later start with nothing said about the file's encoding.
TEST(SavesRead, TextsThatAreNotUtf8ComeBackExactlyAndAreSaidOnceWhereGiven)
{
    const std::string name = "cr\xE8me";
    const std::string step = "caf\xE9 \xFF";
    const std::string level = "\x80&<";
    SavesDir dir;
    {
        kx::test::CLogCapture log;
        CProfileManager manager;
        Loaded(manager, dir);
        CProfile* ann = manager.CreateProfile(u"Ann", true);
        for (int i = 0; i < 2; ++i) {
            ann->SetVariableValue(name, 7);
            ann->SetLevelStepAvailable(step);
            ann->GetAchievementsStats().AddEasyLevel(level);
        }
        ann->SetVariableValue("plain", 1);
        ASSERT_TRUE(manager.Save());
        EXPECT_EQ(log.Count("SetVariableValue: \"cr\xEF\xBF\xBDme\" is not UTF-8"), 1) << log.Text();
        EXPECT_EQ(log.Count("SetLevelStepAvailable: "), 1) << log.Text();
        EXPECT_EQ(log.Count("AddEasyLevel: "), 1) << log.Text();
        EXPECT_FALSE(log.Contains("plain")) << log.Text();
    }
    const std::string saved = dir.Read("saves.xml");
    EXPECT_NE(saved.find("name=\"cr\xEF\xBF\xBDme\" name_bytes=\"6372e86d65\""), std::string::npos) << saved;
    // ASCII and the replacement character only: nothing else was given beyond ASCII.
    for (size_t at = 0; at < saved.size(); at += static_cast<unsigned char>(saved[at]) < 0x80 ? 1 : 3)
        ASSERT_TRUE(static_cast<unsigned char>(saved[at]) < 0x80 || saved.compare(at, 3, "\xEF\xBF\xBD") == 0)
            << "a byte that is not UTF-8 in saves.xml at " << at;
    for (int start = 0; start < 2; ++start) {
        kx::test::CLogCapture log;
        CProfileManager manager;
        Loaded(manager, dir);
        CProfile* ann = manager.GetCurrentProfile();
        ASSERT_NE(ann, nullptr) << start;
        EXPECT_EQ(ann->GetVariableValue(name), 7) << start;
        EXPECT_EQ(ann->GetVariableValue("plain"), 1) << start;
        EXPECT_TRUE(ann->IsLevelStepAvailable(step)) << start;
        EXPECT_EQ(ann->GetAchievementsStats().easyLevels, std::set<std::string>{level}) << start;
        ASSERT_TRUE(manager.Save());
        EXPECT_FALSE(log.Contains("UTF-8")) << log.Text();
        EXPECT_EQ(dir.Read("saves.xml"), saved) << start;
    }
}

TEST(SavesLeftovers, TemporariesOfKilledSavesAndOldDamagedPairsAreRemovedAtStart)
{
    namespace fs = std::filesystem;
    SavesDir dir;
    dir.WritePair("<Profiles current_profile_name=\"A\" ><profile name=\"A\" guid=\"aa\" /></Profiles>\n");
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const std::string own = ".tmp." + std::to_string(::getpid()) + ".0";
    for (const std::string& name :
         std::vector<std::string>{"saves.xml.tmp.99999.0", "options.xml.tmp.4242.7", "saves.xml" + own, "notes.txt"}) {
        kx::test::WriteFileBytes(dir.File(name), "x");
        fs::last_write_time(dir.File(name), hourAgo);
    }
    // Five damaged pairs, a minute apart, the newest last.
    for (int i = 0; i < 5; ++i) {
        const std::string stamp = ".corrupt-2026010" + std::to_string(i + 1) + "-120000";
        for (const std::string& name : {"saves.xml" + stamp, "saves.xml.crc" + stamp}) {
            kx::test::WriteFileBytes(dir.File(name), "bad");
            fs::last_write_time(dir.File(name), hourAgo + std::chrono::minutes(i));
        }
    }

    CSavesFile(dir.Folder().string()).RemoveLeftovers();

    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.Folder()))
        left.insert(entry.path().filename().string());
    const std::set<std::string> expected = {"saves.xml",
                                            "saves.xml.crc",
                                            "saves.xml" + own,
                                            "notes.txt",
                                            "saves.xml.corrupt-20260103-120000",
                                            "saves.xml.crc.corrupt-20260103-120000",
                                            "saves.xml.corrupt-20260104-120000",
                                            "saves.xml.crc.corrupt-20260104-120000",
                                            "saves.xml.corrupt-20260105-120000",
                                            "saves.xml.crc.corrupt-20260105-120000"};
    EXPECT_EQ(left, expected);
    CProfileManager manager;
    Loaded(manager, dir);
    EXPECT_EQ(manager.EnumProfiles(), 1u);
}

// A child process saves with a write that fails half-way; the previous saves must still load.
TEST(SavesFailedWrite, PreviousSavesStillLoad)
{
    enum Fault { CutBySizeLimit, ChecksumNotReplaceable };
    for (Fault fault : {CutBySizeLimit, ChecksumNotReplaceable}) {
        SCOPED_TRACE(fault == CutBySizeLimit ? "document cut by a file size limit" : "checksum cannot be replaced");
        SavesDir dir;
        {
            CProfileManager manager;
            Loaded(manager, dir);
            manager.CreateProfile(u"Ann", true)->SetPointsCount(7);
            ASSERT_TRUE(manager.Save());
            ASSERT_TRUE(manager.Save());
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            try {
                CProfileManager manager;
                Loaded(manager, dir);
                CProfile* profile = manager.GetCurrentProfile();
                profile->SetPointsCount(8);
                for (int i = 0; i < 2000; ++i)
                    profile->SetVariableValue("variable_" + std::to_string(i), i);
                if (fault == CutBySizeLimit) {
                    // Room for the backup copy of the small old file, not for the whole new one.
                    std::signal(SIGXFSZ, SIG_IGN);
                    const rlimit limit{16384, 16384};
                    ::setrlimit(RLIMIT_FSIZE, &limit);
                } else {
                    std::filesystem::remove(dir.File("saves.xml.crc"));
                    std::filesystem::create_directory(dir.File("saves.xml.crc"));
                }
                ::_exit(manager.Save() ? 0 : 3);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child: %s\n", e.what());
                ::_exit(4);
            }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 3) << "the failed save must report failure";
        if (fault == ChecksumNotReplaceable)
            std::filesystem::remove(dir.File("saves.xml.crc"));

        CProfileManager manager;
        Loaded(manager, dir);
        ASSERT_EQ(manager.EnumProfiles(), 1u);
        EXPECT_EQ(manager.GetCurrentProfile()->GetPointsCount(), 7);
        EXPECT_EQ(manager.GetCurrentProfile()->GetVariableValue("variable_5"), 0);
        for (const auto& entry : std::filesystem::directory_iterator(dir.Folder()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
    }
}

// The child side of the kill test: loads, reports the points it found, then saves ever higher points and
// reports each saved value. Never returns.
[[noreturn]] void SaveLoop(const SavesDir& dir, int reportFd, int saves)
{
    CProfileManager manager;
    Loaded(manager, dir);
    CProfile* profile = manager.GetCurrentProfile();
    int n = profile ? profile->GetPointsCount() : -1;
    if (::write(reportFd, &n, sizeof n) != sizeof n || !profile)
        ::_exit(1);
    for (int i = 0; i != saves; ++i) {
        ++n;
        profile->SetPointsCount(n);
        profile->SetVariableValue("copy", n);
        if (manager.Save() && ::write(reportFd, &n, sizeof n) != sizeof n)
            ::_exit(1);
    }
    ::_exit(0);
}

// Microseconds one save takes on this machine now, so that the kills spread over whole saves.
int MeasureSaveMicroseconds(const SavesDir& dir)
{
    constexpr int Saves = 10;
    int fds[2];
    if (::pipe(fds) != 0)
        return 2000;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        SaveLoop(dir, fds[1], Saves);
    }
    ::close(fds[1]);
    int value = 0;
    ssize_t got = ::read(fds[0], &value, sizeof value);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Saves && got == ssize_t(sizeof value); ++i)
        got = ::read(fds[0], &value, sizeof value);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return std::max(200, int(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() / Saves));
}

// A save stopped after each of its steps, as a kill there would leave it: the next load finds the state before
// the save or the one it wrote, never the corrupt flag, and no pending checksum is left. A document damaged
// after its save was cut short is still damage.
// Saves the manager's profiles as a process killed right after the named step would; false when the save
// never reached that step.
bool SaveStoppedAfter(CProfileManager& manager, const char* stop)
{
    std::string last;
    CSavesFile::SetStepHook([&](const char* step) {
        last = step;
        return last != stop;
    });
    const bool saved = manager.Save();
    CSavesFile::SetStepHook({});
    return !saved && last == stop;
}

TEST(SavesInterrupted, AStopAfterAnyStepLoadsTheOldOrTheNewStateWithoutTheCorruptFlag)
{
    const struct {
        const char* step;
        bool firstSave;
        int expected; // points loaded; -1: no profile
    } cases[] = {
        {"backup document", false, 1}, {"backup checksum", false, 1}, {"pending checksum", false, 1},
        {"document", false, 2},        {"checksum", false, 2},        {"pending checksum", true, -1},
        {"document", true, 2},         {"checksum", true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.firstSave ? ", first save" : ""));
        SavesDir dir;
        CProfileManager manager;
        Loaded(manager, dir);
        CProfile* profile = manager.CreateProfile(u"Ann", true);
        if (!c.firstSave) {
            profile->SetPointsCount(1);
            ASSERT_TRUE(manager.Save());
            ASSERT_TRUE(manager.Save());
        }
        profile->SetPointsCount(2);
        ASSERT_TRUE(SaveStoppedAfter(manager, c.step));

        CProfileManager next;
        Loaded(next, dir);
        EXPECT_FALSE(next.GetCorruptFlag());
        EXPECT_FALSE(std::filesystem::exists(dir.File("saves.xml.next.crc")));
        if (c.expected < 0) {
            EXPECT_EQ(next.EnumProfiles(), 0u);
            continue;
        }
        ASSERT_NE(next.GetCurrentProfile(), nullptr);
        EXPECT_EQ(next.GetCurrentProfile()->GetPointsCount(), c.expected);
        // Settled: the pair matches on its own now, and the next save goes on from there.
        EXPECT_EQ(CSavesFile::ReadChecksum(dir.File("saves.xml.crc").string()),
                  CSavesFile::Checksum(dir.Read("saves.xml"), true));
        next.GetCurrentProfile()->SetPointsCount(3);
        ASSERT_TRUE(next.Save());
        CProfileManager last;
        Loaded(last, dir);
        EXPECT_EQ(last.GetCurrentProfile()->GetPointsCount(), 3);
        EXPECT_FALSE(last.GetCorruptFlag());
    }

    SCOPED_TRACE("damaged after the cut");
    SavesDir dir;
    CProfileManager manager;
    Loaded(manager, dir).CreateProfile(u"Ann", true)->SetPointsCount(1);
    ASSERT_TRUE(manager.Save());
    manager.GetCurrentProfile()->SetPointsCount(2);
    ASSERT_TRUE(SaveStoppedAfter(manager, "document"));
    std::string document = dir.Read("saves.xml");
    document[document.size() / 2] ^= 0x20;
    kx::test::WriteFileBytes(dir.File("saves.xml"), document);
    CProfileManager next;
    Loaded(next, dir);
    EXPECT_TRUE(next.GetCorruptFlag());
    ASSERT_NE(next.GetCurrentProfile(), nullptr);
    EXPECT_EQ(next.GetCurrentProfile()->GetPointsCount(), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("saves.xml.next.crc")));
}

// A child saves in a loop and is killed at random moments; every state left behind must load as the last
// state known to be saved or the one being saved, and never with the corrupt flag.
TEST(SavesKill, EveryKillLeavesThePreviousOrTheNewState)
{
    SavesDir dir("/dev/shm");
    {
        CProfileManager manager;
        Loaded(manager, dir);
        manager.CreateProfile(u"Ann", true);
        ASSERT_TRUE(manager.Save());
    }
    // The kills spread over [0, span). A kill before the first save ended widens it, one after narrows it, so
    // about half land on each side however long saves take now: a fresh fork's first save runs slower than those
    // timed, and other work on the machine comes and goes. The slice between a document and its checksum file
    // stays inside the span.
    double span = MeasureSaveMicroseconds(dir) * 2.5;
    std::mt19937 random(29);
    int known = -1;
    int sawNew = 0;
    // Kills that left a document without its checksum file: the case that once raised the corrupt flag.
    int cutAfterDocument = 0;
#ifdef KX_SAVES_TEST_SANITIZED
    // Each round forks a process several times the size: fewer rounds keep the run within a minute.
    constexpr int Kills = 200;
    constexpr bool Sanitized = true;
#else
    constexpr int Kills = 400;
    constexpr bool Sanitized = false;
#endif
    // The kill that once raised the flag lands in a short stretch of each save, which random moments may miss for
    // many rounds: the run goes on, up to five times as long, until one has landed there.
    int round = 0;
    for (; round < Kills || (!Sanitized && cutAfterDocument == 0 && round < 5 * Kills); ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            SaveLoop(dir, pipeFds[1], -1);
        }
        ::close(pipeFds[1]);
        int started = -2;
        ASSERT_EQ(::read(pipeFds[0], &started, sizeof started), ssize_t(sizeof started));
        if (known >= 0) {
            ASSERT_EQ(started, known) << "round " << round;
        }
        ::usleep(useconds_t(std::uniform_real_distribution<double>(0, span)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        int reported = started, value = 0;
        while (::read(pipeFds[0], &value, sizeof value) == ssize_t(sizeof value))
            reported = value;
        ::close(pipeFds[0]);

        cutAfterDocument += std::filesystem::exists(dir.File("saves.xml.next.crc")) &&
                            CSavesFile::ReadChecksum(dir.File("saves.xml.crc").string()) !=
                                CSavesFile::Checksum(dir.Read("saves.xml"), true);
        CProfileManager manager;
        Loaded(manager, dir);
        ASSERT_EQ(manager.EnumProfiles(), 1u) << "round " << round;
        const CProfile* profile = manager.GetCurrentProfile();
        ASSERT_NE(profile, nullptr) << "round " << round;
        const int points = profile->GetPointsCount();
        ASSERT_TRUE(points == reported || points == reported + 1)
            << "round " << round << ": " << points << " after " << reported << " was saved";
        ASSERT_EQ(profile->GetVariableValue("copy"), points) << "round " << round;
        ASSERT_FALSE(manager.GetCorruptFlag()) << "round " << round << ": an interrupted save is no damage";
        sawNew += points > started;
        known = points;
        span = std::clamp(points > started ? span / 1.1 : span * 1.1, 100.0, 5e6);
    }
    // The kills must reach past whole saves as well as into them, or the test proves little.
    EXPECT_GT(sawNew, round / 100);
    EXPECT_LT(sawNew, round - round / 100);
    // The sanitizers stretch the rest of the save more, so there that stretch may take more rounds than the run has
    // (its stops are tested one by one above).
    if (!Sanitized) {
        EXPECT_GT(cutAfterDocument, 0);
    }
    std::printf("%d kills, %d after a whole save, %d between a document and its checksum file\n", round, sawNew,
                cutAfterDocument);
}

} // namespace
