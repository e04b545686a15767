#include "core/StopRequest.h"
#include "core/diag/MessageBox.h"

#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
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
    for (int signal : kStopSignals) {
        ClearStopRequest();
        g_actionRuns = 0;
        ASSERT_EQ(::raise(signal), 0);
        EXPECT_TRUE(IsStopRequested()) << signal;
        EXPECT_EQ(StopSignal(), signal);
        EXPECT_EQ(g_actionRuns.load(), 1) << signal;
    }
    // A later signal runs the actions again (a script stopped once may be followed by another) and keeps the first.
    ClearStopRequest();
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    EXPECT_EQ(StopSignal(), SIGHUP);
    EXPECT_EQ(g_actionRuns.load(), 3);
    RequestStop(0);
    EXPECT_EQ(StopSignal(), SIGHUP);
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

} // namespace
