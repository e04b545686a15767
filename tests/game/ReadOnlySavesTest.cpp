// A saves folder that cannot be written: the player is told once (a box and an error line), every save after
// that fails quietly apart from its own log lines, and the last saves still load.
#include "core/diag/MessageBox.h"
#include "core/settings/SettingsGroup.h"
#include "game/player/SaveNotice.h"
#include "game/player/options/GameOptions.h"
#include "game/player/profiles/ProfileManager.h"
#include "tests/game/GameTestUtil.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using game::CProfileManager;
using kx::test::SavesDir;

// An administrator passes every permission check, so a folder of mode 0500 would still take files. While this
// lives, the calling thread (capabilities are per thread) loses the rights that let it write where the mode
// forbids; an ordinary user needs nothing.
class CModesHonoured {
public:
    CModesHonoured()
    {
        if (::geteuid() != 0)
            return;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
            m_ok = false;
            return;
        }
        __user_cap_data_struct reduced[2];
        std::memcpy(reduced, m_saved, sizeof reduced);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            reduced[cap / 32].effective &= ~(1u << (cap % 32));
        m_dropped = m_ok = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~CModesHonoured()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    bool Ok() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_ok = true;
    bool m_dropped = false;
};

// The boxes shown meanwhile, in place of the platform's.
struct Boxes {
    Boxes()
    {
        texts().clear();
        m_suppressed = kx::diag::IsSupressed();
        kx::diag::Supress(false);
        kx::diag::SetMessageBoxHook([](const char*, const char* text) {
            texts().push_back(text);
            return true;
        });
    }
    ~Boxes()
    {
        kx::diag::SetMessageBoxHook(nullptr);
        kx::diag::Supress(m_suppressed);
    }
    static std::vector<std::string>& texts()
    {
        static std::vector<std::string> shown;
        return shown;
    }
    bool m_suppressed = false;
};

TEST(SavesReadOnly, AFolderThatCannotBeWrittenIsSaidOnceAndTheLastSavesStillLoad)
{
    namespace fs = std::filesystem;
    SavesDir dir;
    kx::test::CLogCapture log;
    CProfileManager manager;
    manager.SetSavesFolder(dir.WideFolder());
    manager.Load();
    manager.CreateProfile(u"Ann", true)->SetPointsCount(1);
    ASSERT_TRUE(manager.Save());
    game::CGameOptions options(kx::core::CSettingsGroup::Empty());
    options.SetFolder(dir.WideFolder());
    ASSERT_TRUE(options.Save());

    game::ResetSaveFailureNotice();
    Boxes boxes;
    fs::permissions(dir.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        CModesHonoured modes;
        if (!modes.Ok()) {
            fs::permissions(dir.Folder(), fs::perms::owner_all);
            GTEST_SKIP() << "the test's thread cannot give up its administrator's rights";
        }
        std::string reason;
        EXPECT_FALSE(game::CanWriteFolder(dir.Folder().string(), reason));
        EXPECT_EQ(reason, std::strerror(EACCES));
        // The player plays on: each find saves, and so does the end.
        manager.GetCurrentProfile()->SetPointsCount(2);
        EXPECT_FALSE(manager.Save());
        EXPECT_FALSE(options.Save());
        manager.GetCurrentProfile()->SetPointsCount(3);
        EXPECT_FALSE(manager.Save());
    }
    fs::permissions(dir.Folder(), fs::perms::owner_all);

    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find(dir.Folder().string()), std::string::npos) << boxes.texts()[0];
    EXPECT_NE(boxes.texts()[0].find(std::strerror(EACCES)), std::string::npos) << boxes.texts()[0];
    EXPECT_EQ(log.Count("][3]: the player's data cannot be saved in \"" + dir.Folder().string()), 1) << log.Text();
    std::string reason;
    EXPECT_TRUE(game::CanWriteFolder(dir.Folder().string(), reason));
    for (const auto& entry : fs::directory_iterator(dir.Folder()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();

    CProfileManager next;
    next.SetSavesFolder(dir.WideFolder());
    next.Load();
    EXPECT_FALSE(next.GetCorruptFlag());
    ASSERT_NE(next.GetCurrentProfile(), nullptr);
    EXPECT_EQ(next.GetCurrentProfile()->GetPointsCount(), 1);
}

// Damaged files found in a folder that takes no copy: each is still named as damaged, in one error line that says
// it was not kept aside, and stays as it was.
TEST(SavesReadOnly, DamagedFilesThatCannotBeKeptAsideAreSaidAndLeftAlone)
{
    namespace fs = std::filesystem;
    SavesDir dir;
    dir.WritePair("<Profiles current_profile_name=\"\" />\n");
    const std::string damagedSaves = dir.Read("saves.xml") + "damage";
    kx::test::WriteFileBytes(dir.File("saves.xml"), damagedSaves);
    kx::test::WriteFileBytes(dir.File("options.xml"), "<Options");
    CProfileManager manager;
    manager.SetSavesFolder(dir.WideFolder());
    game::CGameOptions options(kx::core::CSettingsGroup::Empty());
    options.SetFolder(dir.WideFolder());

    kx::test::CLogCapture log;
    fs::permissions(dir.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        CModesHonoured modes;
        if (!modes.Ok()) {
            fs::permissions(dir.Folder(), fs::perms::owner_all);
            GTEST_SKIP() << "the test's thread cannot give up its administrator's rights";
        }
        manager.Load();
        options.Load();
    }
    fs::permissions(dir.Folder(), fs::perms::owner_all);

    EXPECT_TRUE(manager.GetCorruptFlag());
    const std::string saves = "\"" + dir.File("saves.xml").string() + "\"";
    const std::string optionsFile = "\"" + dir.File("options.xml").string() + "\"";
    EXPECT_EQ(log.Count(saves), 1) << log.Text();
    EXPECT_EQ(log.Count("][3]: " + saves + " does not match its checksum, and it could not be kept aside"), 1)
        << log.Text();
    EXPECT_EQ(log.Count(optionsFile), 1) << log.Text();
    EXPECT_EQ(log.Count("][3]: " + optionsFile +
                        " is damaged (no XML declaration at line 1): the default options "
                        "are used, and it could not be kept aside"),
              1)
        << log.Text();
    EXPECT_EQ(dir.Read("saves.xml"), damagedSaves);
    EXPECT_EQ(dir.Read("options.xml"), "<Options");
    for (const auto& entry : fs::directory_iterator(dir.Folder()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
}

// A folder that could not even be made (its parent is read-only) is the same case, with the reason it could not
// be made rather than "no such folder"; one that can be made now is made.
TEST(SavesReadOnly, AFolderThatCouldNotBeMadeSaysWhy)
{
    namespace fs = std::filesystem;
    SavesDir dir;
    fs::create_directories(dir.Folder());
    std::string reason;
    EXPECT_TRUE(game::CanWriteFolder((dir.Folder() / "made").string(), reason));
    EXPECT_TRUE(fs::is_directory(dir.Folder() / "made"));
    fs::permissions(dir.Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        CModesHonoured modes;
        if (modes.Ok()) {
            EXPECT_FALSE(game::CanWriteFolder((dir.Folder() / "missing").string(), reason));
            EXPECT_EQ(reason, std::strerror(EACCES));
        }
    }
    fs::permissions(dir.Folder(), fs::perms::owner_all);
}

// A folder that takes new files while the save itself fails (a full disk; here a file size limit): the box gives
// the write's own cause.
TEST(SavesReadOnly, AFailedWriteGivesItsOwnCause)
{
    SavesDir dir;
    std::filesystem::create_directories(dir.Folder());
    game::CGameOptions options(kx::core::CSettingsGroup::Empty());
    options.SetFolder(dir.WideFolder());
    game::ResetSaveFailureNotice();
    Boxes boxes;
    kx::test::CLogCapture log;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = options.Save();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find(std::strerror(EFBIG)), std::string::npos) << boxes.texts()[0];
}

// The saves folder a link out of the data folder the game keeps open (which no link out of is followed), or a loop of
// links: the reason is what stands there, not "Invalid cross-device link" or "Too many levels of symbolic links".
TEST(SavesReadOnly, ASavesFolderThatIsALinkOutOrALoopIsNamedForWhatItIs)
{
    const struct {
        const char* target;
        const char* reason;
    } cases[] = {
        {"/dev/null",
         "it is a link to /dev/null out of the folder of the player's data, where no link out is followed"},
        {"saves", "it is a loop of links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        SavesDir dir;
        fs::create_symlink(c.target, dir.Folder());
        const kx::test::CKeptFolder kept(dir.Path());
        ASSERT_TRUE(kept.IsOpen());
        std::string reason;
        EXPECT_FALSE(game::CanWriteFolder(dir.Folder().string(), reason));
        EXPECT_EQ(reason, c.reason);
    }
}

} // namespace
