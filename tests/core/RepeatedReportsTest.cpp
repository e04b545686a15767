#include "core/diag/RepeatedReports.h"

#include "core/diag/Logger.h"
#include "tests/support/core/LogCapture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using kx::diag::AdmitReport;
using kx::diag::CLogger;
using kx::diag::FlushRepeatedReports;

class RepeatedReportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLogger::Instance().SetTickSource([this] { return now; });
        log.emplace();
    }
    void TearDown() override
    {
        log.reset();
        CLogger::Instance().SetTickSource(nullptr);
    }
    // What a caller does: the first report in full, the rest counted.
    void Report(const char* channel, const std::string& text)
    {
        if (AdmitReport(channel, text))
            CLogger::Instance().Write(channel, kx::diag::LogError, text);
    }

    uint32_t now = 5000;
    std::optional<kx::test::CLogCapture> log;
};

const std::string kFault = "scripts/main.lua:7: attempt to index a nil value\nstack traceback:\n\tscripts/main.lua:7";

TEST_F(RepeatedReportsTest, AFaultOfEveryFrameIsWrittenOnceThenCountedAtDoublingSpans)
{
    Report("lua", kFault);
    // One report a second for 80 s.
    for (int second = 1; second <= 80; ++second) {
        now += 1000;
        Report("lua", kFault);
    }
    EXPECT_EQ(log->Count("attempt to index a nil value"), 4) << log->Text(); // the report and three counts
    EXPECT_EQ(log->Count("stack traceback"), 1);
    EXPECT_TRUE(log->Contains("[00:00:10:000][lua][2]: repeated 10 times in the last 10 s: scripts/main.lua:7: "
                              "attempt to index a nil value\n"));
    EXPECT_TRUE(log->Contains("[00:00:30:000][lua][2]: repeated 20 times in the last 20 s: "));
    EXPECT_TRUE(log->Contains("[00:01:10:000][lua][2]: repeated 40 times in the last 40 s: "));
    // The ten since then are told when the game ends; nothing is left to tell after that.
    FlushRepeatedReports();
    EXPECT_TRUE(log->Contains("[00:01:20:000][lua][2]: repeated 10 times in the last 10 s: "));
    FlushRepeatedReports();
    EXPECT_EQ(log->Count("repeated"), 4);
}

TEST_F(RepeatedReportsTest, EachTextAndChannelIsItsOwnFaultAndEachLogStartsAfresh)
{
    struct Case {
        const char* channel;
        std::string text;
    };
    const Case cases[] = {{"lua", kFault}, {"lua", "another fault"}, {"gui", kFault}};
    for (int round = 0; round < 3; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(AdmitReport(c.channel, c.text), round == 0) << c.channel << " " << c.text;
    now += 1000;
    FlushRepeatedReports();
    EXPECT_TRUE(log->Contains("[lua][2]: repeated 2 times in the last 1 s: another fault\n"));
    EXPECT_TRUE(log->Contains("[gui][2]: repeated 2 times in the last 1 s: scripts/main.lua:7: attempt"));
    EXPECT_EQ(log->Count("repeated 2 times"), 3);

    // A new log is told each fault in full again.
    log.emplace();
    EXPECT_TRUE(AdmitReport("lua", kFault));
    EXPECT_FALSE(AdmitReport("lua", kFault));
}

TEST_F(RepeatedReportsTest, AWarningSaidOnceIsNeitherWrittenAgainNorCounted)
{
    const std::string key = "properties/gui.xml|<window id=\"menu\">|lua_overload_table|Menus";
    EXPECT_TRUE(AdmitReport("gui", key, kx::diag::Repeats::Silent));
    for (int second = 1; second <= 30; ++second) {
        now += 1000;
        EXPECT_FALSE(AdmitReport("gui", key, kx::diag::Repeats::Silent));
    }
    FlushRepeatedReports();
    EXPECT_EQ(log->Count("repeated"), 0) << log->Text();
    // Said once per log, as every report.
    log.emplace();
    EXPECT_TRUE(AdmitReport("gui", key, kx::diag::Repeats::Silent));
}

// A script error whose message names a counter: every report a new text, each of one size here (seven digits).
std::string NewText(int i)
{
    return "scripts/main.lua:7: no object number " + std::to_string(1000000 + i) + "\nstack traceback:\n\tmain.lua:7";
}

TEST_F(RepeatedReportsTest, AFloodOfEverNewTextsTakesABoundedShareOfTheLogAndTheRestIsCounted)
{
    constexpr int Flood = 100000;
    // Each text's line in the log counts with its prefix and line end.
    const size_t size = NewText(0).size() + 32;
    Report("lua", kFault);
    for (int i = 0; i < Flood; ++i)
        Report("lua", NewText(i));
    // 256 KB of them at once, where the flood was 100 times that; a fault written before is still counted.
    const size_t room = 256 * 1024 - (kFault.size() + 32);
    const int first = int(room / size);
    EXPECT_EQ(log->Count("no object number"), first);
    EXPECT_LT(log->Text().size(), size_t(300 * 1024));
    EXPECT_FALSE(AdmitReport("lua", kFault));
    EXPECT_EQ(log->Count("[log][2]: new reports come faster than the log takes them (256 KB at once, 4 KB a second): "
                         "the ones past that are left out and counted\n"),
              1);

    // Ten seconds on: the count so far, and 40 KB more of them (with what the first share left).
    now += 10'000;
    for (int i = Flood; i < 2 * Flood; ++i)
        Report("lua", NewText(i));
    EXPECT_TRUE(log->Contains("[00:00:10:000][log][2]: left out " + std::to_string(Flood - first) +
                              " new reports in the last 10 s\n"))
        << log->Text().substr(0, 2000);
    const int second = int((room % size + 40 * 1024) / size);
    EXPECT_EQ(log->Count("no object number"), first + second);
    // Counted to the end, and said so once.
    FlushRepeatedReports();
    EXPECT_TRUE(
        log->Contains("[log][2]: left out " + std::to_string(Flood - second) + " new reports in the last 1 s\n"));
    EXPECT_EQ(log->Count("new reports come faster"), 1);

    // A text left out was not remembered: once there is room again it is written in full.
    now += 60'000;
    EXPECT_TRUE(AdmitReport("lua", NewText(Flood - 1)));
}

} // namespace
