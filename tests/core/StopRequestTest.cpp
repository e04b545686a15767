#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"
#include "core/commands/InheritedSignals.h"
#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/SafeFileWriter.h"

#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace kx::core;

std::atomic<int> g_actionRuns{0};
void CountRun() { ++g_actionRuns; }

std::vector<std::string> g_shown;
bool RecordBox(const char* caption, const char*)
{
    g_shown.push_back(caption);
    return true;
}

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The process's own handlers come back after each test: the other tests of this program keep theirs.
class StopRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], nullptr, &m_previous[i]);
        ClearStopRequest();
        g_actionRuns = 0;
        g_shown.clear();
        kx::diag::SetMessageBoxHook(RecordBox);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < std::size(kStopSignals); ++i)
            ::sigaction(kStopSignals[i], &m_previous[i], nullptr);
        ClearStopRequest();
        kx::diag::SetMessageBoxHook(nullptr);
    }
    struct sigaction m_previous[std::size(kStopSignals)]{};
    kx::test::CLogCapture log;
};

TEST_F(StopRequestTest, EachEndSignalRequestsAStopAndRunsTheActionsInsteadOfEndingTheProcess)
{
    ASSERT_TRUE(AddStopAction(&CountRun));
    ASSERT_TRUE(AddStopAction(&CountRun)) << "registered once, found again";
    InstallStopSignals();
    // A program started under "nohup" keeps ignoring hangups, one started as a background job Ctrl+C, as it was asked
    // to; SIGTERM is always heard.
    const bool hearsHangups = !kx::core::IgnoredAtStart(SIGHUP);
    for (int signal : kStopSignals) {
        ClearStopRequest();
        g_actionRuns = 0;
        const bool heard = signal == SIGTERM || !kx::core::IgnoredAtStart(signal);
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_EQ(IsStopRequested(), heard) << signal;
        EXPECT_EQ(StopSignal(), heard ? signal : 0);
        EXPECT_EQ(g_actionRuns.load(), heard ? 1 : 0) << signal;
    }
    // A later signal runs the actions again (a script stopped once may be followed by another) and keeps the first.
    ClearStopRequest();
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    const int first = hearsHangups ? SIGHUP : SIGTERM;
    EXPECT_EQ(StopSignal(), first);
    EXPECT_EQ(g_actionRuns.load(), hearsHangups ? 3 : 1);
    RequestStop(0);
    EXPECT_EQ(StopSignal(), first);
}

TEST_F(StopRequestTest, NoBoxIsShownOnceTheGameIsToEnd)
{
    kx::diag::ShowA("Before", "shown");
    RequestStop(0);
    EXPECT_EQ(StopSignal(), 0);
    kx::diag::ShowA("After", "only logged");
    kx::diag::ShowErrorOnce("Lua Error", "only logged too");
    EXPECT_EQ(g_shown, std::vector<std::string>{"Before"});
    EXPECT_TRUE(log.Contains("caption: After\nmessage: only logged\n"));
    EXPECT_TRUE(log.Contains("caption: Lua Error\nmessage: only logged too\n"));
}

// A command a script waits for (os.execute, io.popen) stands in its own process group: a request ends the group, also
// when it came while the command was being started, and also when the command is stopped.
TEST_F(StopRequestTest, ARequestEndsTheCommandGroupAScriptWaitsFor)
{
    for (const bool requestFirst : {false, true}) {
        ClearStopRequest();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setpgid(0, 0);
            ::signal(SIGTERM, SIG_DFL);
            // Stopped: only a request that continues it too ends it.
            ::raise(SIGSTOP);
            for (;;)
                ::pause();
        }
        ::setpgid(child, child);
        int stopped = 0;
        ASSERT_EQ(::waitpid(child, &stopped, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(stopped));
        if (requestFirst)
            RequestStop(0);
        ASSERT_TRUE(AddCommandGroup(child));
        if (!requestFirst)
            RequestStop(0);
        int status = 0;
        pid_t ended = 0;
        // Bounded, so that a group left running fails the test instead of holding it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            ::usleep(10000);
        RemoveCommandGroup(child);
        EXPECT_FALSE(IsCommandGroup(child));
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the command's group outlived the request (request first: " << requestFirst << ")";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "request first: " << requestFirst;
    }
}

// The game's executable has every request enforced. Each case runs in a child process that stands for a game whose
// close does (or does not) end: the child's requests, then a close that ends after closeEndsAfter milliseconds (never
// when negative), then the signal afterClose when there is one.
struct EnforcedCase {
    const char* what;
    int grace;
    std::vector<int> requests; // signals, 0 for a request without one (the window closed)
    int closeEndsAfter;
    int afterClose;
    int status;
    const char* line; // on standard error and last in the log; empty when the process ends by itself
    bool atOnce;      // long before the grace period
    int apart = 0;    // milliseconds between the requests
};

// Far enough apart to be two requests.
constexpr int kApart = kSameRequestMilliseconds + 100;

std::string AsRegex(const char* text)
{
    std::string regex;
    for (const char* c = text; *c; ++c) {
        if (std::string_view("()[]{}.*+?^$|\\").find(*c) != std::string_view::npos)
            regex += '\\';
        regex += *c;
    }
    return regex;
}

[[noreturn]] void PlayEnforcedCase(const EnforcedCase& c, const std::string& logPath)
{
    kx::diag::CLogger::Instance().Open(logPath);
    KX_LOG("app", kx::diag::LogInfo, "a line still buffered");
    InstallStopSignals();
    EnforceStopRequests(c.grace);
    for (size_t i = 0; i < c.requests.size(); ++i) {
        const int request = c.requests[i];
        if (i > 0)
            ::usleep(useconds_t(c.apart) * 1000);
        if (request)
            ::raise(request);
        else
            RequestStop(0);
    }
    if (c.closeEndsAfter >= 0) {
        ::usleep(useconds_t(c.closeEndsAfter) * 1000);
        EndOfOrderlyClose();
        if (c.afterClose)
            ::raise(c.afterClose);
        // The rest of the end (a sanitizer's report, say) takes its time.
        ::usleep(useconds_t(c.grace) * 2000);
        std::_Exit(0);
    }
    // As a script stuck inside one C call: nothing here comes back.
    for (;;)
        ::pause();
}

TEST(StopRequestDeathTest, ARequestIsObeyedWhenTheCloseDoesNotEnd)
{
    // The child is a fork of this process: it writes its log where the test looks.
    GTEST_FLAG_SET(death_test_style, "fast");
    kx::test::CScratchFolder folder;
    const char* late = "the game did not end within 0.3 s of the request to end it";
    // A close of 100 ms that must end in time: its grace stands twelve times from it, as a loaded machine's close
    // takes longer on the clock; one that is forced anyway ends with its status and line at once.
    constexpr int kInTime = 1200;
    const EnforcedCase cases[] = {
        {"a close that never ends", 300, {SIGTERM}, -1, 0, kForcedStopStatus, late, false},
        {"the window closed twice",
         300,
         {0, 0},
         -1,
         0,
         kForcedStopStatus,
         "0.3 s of the request to end it (the window closed)",
         false},
        {"a second signal",
         20000,
         {SIGTERM, SIGINT},
         -1,
         0,
         kForcedStopStatus,
         "a second request to end the game (SIGINT): it ends now without finishing its close, status 3",
         true,
         kApart},
        {"a second signal after the close ended",
         20000,
         {SIGINT},
         kApart,
         SIGTERM,
         kForcedStopStatus,
         "a second request to end the game (SIGTERM)",
         true},
        {"a second signal with the first, as timeout sends it", kInTime, {SIGTERM, SIGINT}, 100, 0, 0, "", false},
        {"SIGHUP beside SIGTERM, as a session's end sends",
         300,
         {SIGTERM, SIGHUP},
         -1,
         0,
         kForcedStopStatus,
         late,
         false},
        {"a close that ends in time", kInTime, {SIGTERM}, 100, 0, 0, "", false},
    };
    int index = 0;
    for (const EnforcedCase& c : cases) {
        const std::string logPath = (folder.Path() / ("log" + std::to_string(index++) + ".kxlog")).string();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EXIT(PlayEnforcedCase(c, logPath), ::testing::ExitedWithCode(c.status), AsRegex(c.line)) << c.what;
        const auto took = std::chrono::steady_clock::now() - start;
        if (c.atOnce) {
            EXPECT_LT(took, std::chrono::milliseconds(c.grace / 2)) << c.what;
        } else if (*c.line) {
            EXPECT_GE(took, std::chrono::milliseconds(c.grace)) << c.what;
        }
        std::ifstream file(logPath);
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_NE(text.str().find("a line still buffered"), std::string::npos) << c.what << "\n" << text.str();
        if (*c.line) {
            const size_t at = text.str().find(c.line);
            ASSERT_NE(at, std::string::npos) << c.what << "\n" << text.str();
            EXPECT_EQ(text.str().find('\n', at), text.str().size() - 1) << "the last line: " << c.what;
        }
    }
}

// A service manager, or timeout, signals the game and then its process group: two SIGTERMs, microseconds apart, each
// taken on a thread of its own here. They are one request, and the close ends in order; before, the second was taken
// for a player who insists, and the game was ended by force. A forced end comes at once: the close's end is well after.
[[noreturn]] void TwoSignalsTogether()
{
    InstallStopSignals();
    EnforceStopRequests(20000);
    std::atomic<bool> go{false};
    std::atomic<int> sent{0};
    auto send = [&] {
        while (!go.load()) {}
        ::raise(SIGTERM);
        ++sent;
    };
    std::thread first(send);
    std::thread second(send);
    go = true;
    first.join();
    second.join();
    ::usleep(100000);
    EndOfOrderlyClose();
    std::fprintf(stderr, "%d requests, the close ended\n", sent.load());
    std::_Exit(0);
}

// On a loaded machine the second sender may get its processor half a second or more after the first: its signal is then
// rightly a player who insists, which the last line says ("... (0.7 s after the first)"). Such a run shows nothing of
// the case and is played again.
TEST(StopRequestDeathTest, TwoSignalsSentTogetherAreOneRequest)
{
    int shown = 0;
    for (int run = 0; run < 30 && shown < 10; ++run) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::dup2(out[1], STDERR_FILENO);
            ::close(out[0]);
            TwoSignalsTogether();
        }
        ::close(out[1]);
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, size_t(n));
        ::close(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const size_t after = text.find(" s after the first)");
        if (code == kForcedStopStatus && after != std::string::npos) {
            const double apart = std::strtod(text.c_str() + text.rfind('(', after) + 1, nullptr);
            if (apart >= kSameRequestMilliseconds / 1000.0)
                continue;
        }
        EXPECT_EQ(code, 0) << "run " << run << "\n" << text;
        EXPECT_NE(text.find("2 requests, the close ended"), std::string::npos) << "run " << run << "\n" << text;
        ++shown;
    }
    if (shown == 0)
        GTEST_SKIP() << "in 30 runs the two signals never came within half a second of each other";
}

// A close that other programs keep from the processor: only its own time counts against the grace, up to the limit
// on the clock. The child shares one processor with six busy threads, so that 300 ms of its own work take about two
// seconds on the clock: past the grace of one second that a close on an idle machine would have.
[[noreturn]] void CloseOnABusyProcessor(int clockLimit)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(::sched_getcpu(), &one);
    ::sched_setaffinity(0, sizeof one, &one);
    for (int i = 0; i < 6; ++i)
        std::thread([] {
            for (std::atomic<unsigned> spin{0};;)
                spin.fetch_add(1, std::memory_order_relaxed);
        }).detach();
    EnforceStopRequests(1000, clockLimit);
    const auto start = std::chrono::steady_clock::now();
    RequestStop(SIGTERM);
    timespec from{};
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
    do
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    while ((now.tv_sec - from.tv_sec) * 1000 + (now.tv_nsec - from.tv_nsec) / 1000000 < 300);
    const auto took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "the close took %s than the grace on the clock\n",
                 took > std::chrono::milliseconds(1000) ? "longer" : "no longer");
    EndOfOrderlyClose();
    std::_Exit(0);
}

TEST(StopRequestDeathTest, TheCloseIsGivenItsOwnTimeOnABusyProcessor)
{
    if (::access("/proc/thread-self/schedstat", R_OK) != 0)
        GTEST_SKIP() << "the kernel keeps no scheduler statistics: the grace is measured on the clock";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(CloseOnABusyProcessor(kStopClockLimitMilliseconds), ::testing::ExitedWithCode(0),
                "the close took longer than the grace on the clock");
    // The limit on the clock holds all the same.
    EXPECT_EXIT(CloseOnABusyProcessor(1000), ::testing::ExitedWithCode(kForcedStopStatus),
                "the game did not end within 1 s of the request to end it \\(SIGTERM\\), [0-9.]+ s of them waiting "
                "for a busy processor or the disk: it ends now without finishing its close, status 3");
}

// A close that is writing the player's data when its grace ends: its time inside the write is the disk's, which the
// grace leaves out as it leaves out a busy processor, and the limit on the clock still holds; a write that the forced
// end cuts leaves the file it was to replace as it was, and no temporary file beside it. The child holds its write
// for three graces on the clock (a disk that slow), or for good.
[[noreturn]] void CloseWritingOnASlowDisk(const std::string& target, int clockLimit, bool writeEnds)
{
    EnforceStopRequests(300, clockLimit);
    CSafeFileWriter writer(target);
    if (!writer.Open() || !writer.Write("the close's save"))
        std::_Exit(10);
    const auto requested = std::chrono::steady_clock::now();
    RequestStop(SIGTERM);
    while (!writeEnds || std::chrono::steady_clock::now() - requested < std::chrono::milliseconds(900))
        ::usleep(10000);
    const bool committed = writer.Commit();
    EndOfOrderlyClose();
    std::_Exit(committed ? 0 : 11);
}

TEST(StopRequestDeathTest, AWriteUnderWayIsLeftOutOfTheGraceAndACutOneLeavesNothingBehind)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    kx::test::CScratchFolder folder;
    const std::string target = (folder.Path() / "saves.xml").string();
    const auto contents = [&] {
        std::ifstream file(target);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    };
    ASSERT_TRUE(WriteFileSafely(target, "the last save"));
    EXPECT_EXIT(CloseWritingOnASlowDisk(target, kStopClockLimitMilliseconds, true), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(contents(), "the close's save");

    ASSERT_TRUE(WriteFileSafely(target, "the last save"));
    EXPECT_EXIT(CloseWritingOnASlowDisk(target, 1000, false), ::testing::ExitedWithCode(kForcedStopStatus),
                "the game did not end within 1 s of the request to end it \\(SIGTERM\\), [0-9.]+ s of them waiting "
                "for a busy processor or the disk");
    EXPECT_EQ(contents(), "the last save");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"saves.xml"});
}

} // namespace
