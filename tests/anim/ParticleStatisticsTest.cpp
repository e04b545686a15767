// Fill-rate statistics: 32-frame averages per effect, the report's text and order, and the report file written
// owner-only into the user's own folder without a viewer when there is no display.

#include "anim/particles/ParticleStatistics.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScopedEnvironment.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using kx::graphics::CParticleStatistics;
using kx::misc::anim::ParticleId;

// Feeds areas into the shared statistics object and checks the text it builds and the file it
// writes. FrameBegin() opens a frame, the Add calls book area times count under an effect's id,
// and BuildReport() divides the sums of the last 32 frames by 32. The object is a singleton, so it
// is cleared before and after each test to keep figures from leaking between them.
class ParticleStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override { stats.Clear(); }
    void TearDown() override { stats.Clear(); }
    CParticleStatistics& stats = CParticleStatistics::Instance();
};

TEST_F(ParticleStatisticsTest, AveragesOverThirtyTwoFramesSortedAscending)
{
    // With nothing recorded both headings still appear, one section after the other.
    EXPECT_EQ(stats.BuildReport(), "==== Fillrate statistics ===\r\n\r\n==== Source pixels usage statistics ===\r\n");

    stats.FrameBegin();
    // Fill for smoke is 1600 x 100 = 160000, or 5000 per frame over 32 frames; its source area is
    // 256 x 100 = 25600, or 800.
    stats.AddFillArea(ParticleId("smoke"), 40 * 40, 100);
    stats.AddSourceArea(ParticleId("smoke"), 16 * 16, 100);
    stats.AddFillArea(ParticleId("a_very_long_effect_name_beyond_thirty"), 10, 32);
    stats.AddSourceArea(ParticleId("a_very_long_effect_name_beyond_thirty"), 10, 3200);
    EXPECT_EQ(stats.GetFillTotal()[0], 160000 + 320);
    // Each section sorts by its own averages, so the two effects swap places between them. Names
    // are right-aligned to 30 characters, and a longer one is printed whole.
    EXPECT_EQ(stats.BuildReport(), "==== Fillrate statistics ===\r\n"
                                   "a_very_long_effect_name_beyond_thirty - 10\r\n"
                                   "                         smoke - 5000\r\n"
                                   "\r\n==== Source pixels usage statistics ===\r\n"
                                   "                         smoke - 800\r\n"
                                   "a_very_long_effect_name_beyond_thirty - 1000\r\n");
    // These 31 calls make the recorded frame the oldest of the 32 counted; the next call pushes it
    // out.
    for (int i = 0; i < 31; ++i)
        stats.FrameBegin();
    EXPECT_NE(stats.BuildReport().find("smoke - 5000"), std::string::npos) << "still among the last 32 frames";
    stats.FrameBegin();
    EXPECT_NE(stats.BuildReport().find("                         smoke - 0\r\n"), std::string::npos)
        << "an effect no longer drawn keeps its line";
    EXPECT_EQ(stats.GetFillTotal()[0], 0);
}

TEST_F(ParticleStatisticsTest, ReportIsWrittenOwnerOnlyIntoTheRuntimeFolder)
{
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    const std::filesystem::path runtime = std::filesystem::current_path() / "run";
    std::filesystem::create_directory(runtime);
    // Replaces the mode the umask left, so the folder is open to its owner alone.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    kx::test::CScopedEnvironment environment;
    environment.Set("XDG_RUNTIME_DIR", runtime.c_str());
    environment.Set("DISPLAY", nullptr);
    environment.Set("WAYLAND_DISPLAY", nullptr);

    stats.FrameBegin();
    stats.AddFillArea(ParticleId("fire"), 4, 2);
    // A link planted at the report's name is replaced, not followed.
    std::filesystem::create_symlink(std::filesystem::current_path() / "elsewhere.txt",
                                    runtime / CParticleStatistics::ReportName);
    kx::test::CLogCapture log;
    EXPECT_TRUE(stats.WriteReport());
    const std::filesystem::path report = runtime / CParticleStatistics::ReportName;
    EXPECT_FALSE(std::filesystem::is_symlink(report));
    // The link's target does not exist, so writing through the link would have created it.
    EXPECT_FALSE(std::filesystem::exists("elsewhere.txt"));
    struct stat st {};
    ASSERT_EQ(stat(report.c_str(), &st), 0);
    // The mask drops the file type bits and leaves read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Binary mode keeps the \r\n line ends as they were written for the comparison.
    std::ifstream in(report, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, stats.BuildReport());
    EXPECT_TRUE(log.Contains("No display: the report is not opened"));
}

} // namespace
