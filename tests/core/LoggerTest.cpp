#include "core/diag/Logger.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using kx::diag::CLogger;

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLogger::Instance().SetTickSource([this] { return now; });
    }
    void TearDown() override
    {
        CLogger::Instance().Close();
        CLogger::Instance().SetTickSource(nullptr);
    }

    uint32_t now = 1000;
    kx::test::CScratchFolder folder{kx::test::CScratchFolder::Stay, "kx_logger"};
    std::filesystem::path path = folder / "test.kxlog";
};

TEST_F(LoggerTest, CallsBeforeOpenAreDropped)
{
    CLogger::Instance().Close();
    CLogger::Instance().Log("core", 3, "nobody hears %d", 1);
    EXPECT_FALSE(CLogger::Instance().IsOpen());
}

TEST_F(LoggerTest, PrefixShowsElapsedTimeWithUnwrappedHours)
{
    struct Case {
        uint32_t elapsed;
        const char* prefix;
    };
    const Case cases[] = {
        {0, "[00:00:00:000][core][1]: "},
        {1 * 3600000 + 2 * 60000 + 3004, "[01:02:03:004][core][1]: "},
        {100u * 3600000, "[100:00:00:000][core][1]: "},
    };
    for (const Case& c : cases) {
        now = 1000;
        CLogger::Instance().Open(path);
        now = 1000 + c.elapsed;
        CLogger::Instance().Log("core", 1, "x=%d", 5);
        CLogger::Instance().Close();
        const std::string text = ReadAll(path);
        EXPECT_NE(text.find(std::string(c.prefix) + "x=5\n"), std::string::npos) << text;
    }
}

TEST_F(LoggerTest, WarningsAndErrorsReachDiskAtOnceAndTheRestSoonAfter)
{
    CLogger::Instance().Open(path);
    CLogger::Instance().Log("core", 3, "broken");
    CLogger::Instance().Log("core", 2, "odd");
    std::string text = ReadAll(path);
    EXPECT_NE(text.find("[core][3]: broken\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[core][2]: odd\n"), std::string::npos) << text;
    // An ordinary line while the program goes on: `tail -f` shows it without waiting for a warning or the end.
    CLogger::Instance().Log("core", 1, "just so");
    const auto start = std::chrono::steady_clock::now();
    while (ReadAll(path).find("[core][1]: just so\n") == std::string::npos &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    text = ReadAll(path);
    EXPECT_NE(text.find("[core][1]: just so\n"), std::string::npos) << text;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(LoggerTest, AProcessKilledByAFatalSignalLeavesItsBufferedLinesInTheFile)
{
    const pid_t child = ::fork();
    if (child == 0) {
        CLogger::Instance().Open(path);
        for (int i = 0; i < 100; ++i)
            CLogger::Instance().Log("game", 1, "line %d before the crash", i);
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The handler that was there before (the default action, or a sanitizer's report, which exits with its own
    // status) still ends the process.
    if (WIFSIGNALED(status))
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    else
        EXPECT_NE(WEXITSTATUS(status), 0);
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("[game][1]: line 99 before the crash\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("line 0 before"), text.rfind("line 0 before")) << "each line written once";
}

// A recursion that runs out of stack ends the process with its buffered lines in the log: the fatal signal's handler
// runs on a stack of its own. Before, the kernel found no stack to run it on and ended the process, the lines lost. The
// child drops the signal stack a sanitizer may have given its thread, so that the log's own is the one tested.
volatile int g_deeper = 1;

[[gnu::noinline]] int Deeper(int depth)
{
    volatile char frame[1024];
    frame[0] = char(depth);
    return g_deeper ? Deeper(depth + 1) + frame[0] : frame[0];
}

TEST_F(LoggerTest, AStackOverflowLeavesItsBufferedLinesInTheFile)
{
    const pid_t child = ::fork();
    if (child == 0) {
        stack_t none{};
        none.ss_flags = SS_DISABLE;
        ::sigaltstack(&none, nullptr);
        // A sanitizer's report of the overflow would fill the test's output with ten thousand frames.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDERR_FILENO);
        CLogger::Instance().Open(path);
        CLogger::Instance().Log("game", 1, "a line before the overflow");
        Deeper(0);
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << status;
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("[game][1]: a line before the overflow\n"), std::string::npos) << text;
}

// The handler that was there before the log's (a sanitizer's, the default action's core dump) gets the fatal signal as
// it came, so that its report shows where it was: a fault happens again at the same place (its address and code are
// the kernel's, not a raise() from inside the log's handler), and a signal sent to the process comes again as it was
// sent. Before, each came again from raise() in the handler, with the code of a signal a thread sent itself.
// The death test's child made a scratch folder of its own (its run of the fixture), which an _exit leaves behind.
char g_childLog[4096];
char g_childFolder[4096];

void ReportBefore(int signal, siginfo_t* info, void*)
{
    ::unlink(g_childLog);
    ::rmdir(g_childFolder);
    char line[128];
    const int n =
        std::snprintf(line, sizeof line, "%s, code %d, %s\n", ::sigabbrev_np(signal), info->si_code,
                      info->si_code > 0 ? (info->si_addr == reinterpret_cast<void*>(0x10) ? "at 0x10" : "elsewhere")
                      : info->si_pid == ::getpid() ? "from this process"
                                                   : "from elsewhere");
    if (n > 0 && ::write(STDERR_FILENO, line, size_t(n)) < 0)
        ::_exit(2);
    ::_exit(0);
}

[[noreturn]] void CrashUnderTheLog(const std::filesystem::path& path, int signal, void (*crash)())
{
    struct sigaction before {};
    before.sa_sigaction = ReportBefore;
    before.sa_flags = SA_SIGINFO;
    sigemptyset(&before.sa_mask);
    ::sigaction(signal, &before, nullptr);
    std::snprintf(g_childLog, sizeof g_childLog, "%s", path.c_str());
    std::snprintf(g_childFolder, sizeof g_childFolder, "%s", path.parent_path().c_str());
    CLogger::Instance().Open(path);
    crash();
    ::_exit(1);
}

TEST_F(LoggerTest, TheHandlerBeforeTheLogsGetsTheFatalSignalAsItCame)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* what;
        int signal;
        void (*crash)();
        const char* reported;
    } cases[] = {
        {"a fault", SIGSEGV, [] { *reinterpret_cast<volatile int*>(0x10) = 1; }, "SEGV, code 1, at 0x10\n"},
        {"a signal sent with kill", SIGSEGV, [] { ::kill(::getpid(), SIGSEGV); }, "SEGV, code 0, from this process\n"},
        {"an abort", SIGABRT, [] { std::abort(); }, "ABRT, code -6, from this process\n"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(CrashUnderTheLog(path, c.signal, c.crash), ::testing::ExitedWithCode(0), c.reported) << c.what;
}

TEST_F(LoggerTest, OpenWritesLogCreatedAndEmbeddedNewlinesCarryNoPrefix)
{
    CLogger::Instance().Open(path);
    CLogger::Instance().Write("message", 1, "caption: a\nmessage: b");
    CLogger::Instance().Flush();
    EXPECT_EQ(ReadAll(path), "[00:00:00:000][log][1]: log created\n"
                             "[00:00:00:000][message][1]: caption: a\nmessage: b\n");
}

// What stands in the log's place is said on standard error, where nothing else would say it, and the log is not
// written there: a named pipe (a reader on it, so that the old open did not wait) and a folder.
TEST_F(LoggerTest, SomethingNotAFileInTheLogsPlaceIsSaidOnStandardError)
{
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::filesystem::path folderLog = folder / "folder.kxlog";
    std::filesystem::create_directory(folderLog);
    const struct {
        std::filesystem::path log;
        std::string said;
    } cases[] = {
        {path, path.string() + " is a named pipe, not a file: no log is written\n"},
        {folderLog, folderLog.string() + " is a folder, not a file: no log is written\n"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        CLogger::Instance().Open(c.log);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_FALSE(CLogger::Instance().IsOpen()) << c.log;
        CLogger::Instance().Close();
    }
    char byte = 0;
    EXPECT_EQ(::read(reader, &byte, 1), 0) << "the log was written into the pipe";
    ::close(reader);
}

TEST_F(LoggerTest, TheLogOfTheRunBeforeIsKeptBesideTheNewOne)
{
    const std::filesystem::path previous = folder / "test.previous.kxlog";
    EXPECT_EQ(kx::diag::PreviousLogPath(path), previous);
    std::filesystem::remove(previous);
    CLogger::Instance().Open(path);
    CLogger::Instance().Log("core", 3, "first run");
    CLogger::Instance().Close();
    const std::string first = ReadAll(path);
    ASSERT_NE(first.find("first run"), std::string::npos) << first;
    CLogger::Instance().Open(path);
    CLogger::Instance().Log("core", 3, "second run");
    CLogger::Instance().Close();
    EXPECT_EQ(ReadAll(previous), first);
    EXPECT_EQ(ReadAll(path).find("first run"), std::string::npos);
    // Only one run back: the third start keeps the second.
    CLogger::Instance().Open(path);
    CLogger::Instance().Close();
    EXPECT_NE(ReadAll(previous).find("second run"), std::string::npos);
    EXPECT_EQ(ReadAll(previous).find("first run"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(previous).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LoggerTest, ASecondCopyWritesNothingIntoTheRunningOnesLog)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // The second copy is a fork of this process, whose log writer thread may hold the sanitizer's allocator lock at
    // that moment: the child's own writer thread would then wait on it for ever. The release pass runs it.
    GTEST_SKIP() << "forks a threaded process";
#endif
#endif
    CLogger::Instance().Open(path);
    CLogger::Instance().Log("core", 3, "the run before");
    CLogger::Instance().Close();
    CLogger::Instance().Open(path);
    CLogger::Instance().Log("core", 3, "first copy running");
    const std::string previous = ReadAll(kx::diag::PreviousLogPath(path));
    const std::string running = ReadAll(path);
    ASSERT_NE(previous.find("the run before"), std::string::npos) << previous;
    // A second copy of the game starts, writes its lines and ends (as one that finds the first running does): its
    // log stays closed, and neither the running log nor the run it keeps is touched.
    const pid_t child = ::fork();
    if (child == 0) {
        CLogger::Instance().Open(path);
        const bool open = CLogger::Instance().IsOpen();
        CLogger::Instance().Log("core", 3, "second copy ends");
        CLogger::Instance().Close();
        ::_exit(open ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second copy opened the log";
    EXPECT_EQ(ReadAll(path), running);
    EXPECT_EQ(ReadAll(kx::diag::PreviousLogPath(path)), previous);
    CLogger::Instance().Log("core", 3, "first copy goes on");
    EXPECT_NE(ReadAll(path).find("first copy goes on"), std::string::npos);

    // Once the first copy has closed it, the next start begins a fresh log.
    CLogger::Instance().Close();
    CLogger::Instance().Open(path);
    CLogger::Instance().Flush();
    EXPECT_EQ(ReadAll(path), "[00:00:00:000][log][1]: log created\n");
}

TEST_F(LoggerTest, WideEntriesUseTypedArgumentsAndTheSamePrefix)
{
    CLogger::Instance().LogW("lua", 2, u"before open %s", u"x");
    CLogger::Instance().Open(path);
    now = 1000 + 3600000 + 5;
    CLogger::Instance().LogW("lua", 2, u"%s=%i \u00E9\u4E2D", u"n", 5);
    // A format from data whose conversions have no arguments writes nothing for them.
    CLogger::Instance().LogW("lua", 3, u"%s|%i|%f");
    // Level 3 flushed: both lines are on disk without an explicit Flush.
    EXPECT_EQ(ReadAll(path), "[00:00:00:000][log][1]: log created\n"
                             "[01:00:00:005][lua][2]: n=5 \xC3\xA9\xE4\xB8\xAD\n"
                             "[01:00:00:005][lua][3]: ||\n");
}

TEST_F(LoggerTest, LongWideEntriesAreNotCut)
{
    CLogger::Instance().Open(path);
    const std::u16string text(70000, u'w');
    CLogger::Instance().LogW("core", 3, u"%s", text);
    EXPECT_NE(ReadAll(path).find("[core][3]: " + std::string(70000, 'w') + "\n"), std::string::npos);
}

} // namespace

namespace {

TEST_F(LoggerTest, AWatcherIsHandedEachLinesTextUntilItsWatchEnds)
{
    CLogger& log = CLogger::Instance();
    log.Open(path);
    std::vector<std::string> first, second;
    CLogger::CLineWatch watch = log.WatchLines([&](std::string_view text) { first.emplace_back(text); });
    {
        CLogger::CLineWatch other = log.WatchLines([&](std::string_view text) { second.emplace_back(text); });
        log.Log("game", 1, "scene %s shown, 0 of 10", "garden");
        log.LogW("lua", 2, u"n=%d", 5);
        log.Write("app", 3, "written whole");
    }
    log.Log("game", 1, "after the second watch ended");
    CLogger::CLineWatch moved = std::move(watch);
    EXPECT_FALSE(watch);
    log.Log("game", 1, "to the moved watch");
    moved.Reset();
    log.Log("game", 1, "to nobody");
    log.Flush();
    EXPECT_EQ(first, (std::vector<std::string>{"scene garden shown, 0 of 10", "n=5", "written whole",
                                               "after the second watch ended", "to the moved watch"}));
    EXPECT_EQ(second, (std::vector<std::string>{"scene garden shown, 0 of 10", "n=5", "written whole"}));
    EXPECT_NE(ReadAll(path).find("[game][1]: to nobody\n"), std::string::npos) << "the lines are written as ever";
}

} // namespace
