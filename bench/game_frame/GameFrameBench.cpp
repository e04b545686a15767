// The sample game's garden level without its frame limiter: frames per second and where each frame's time goes
// (scripts, widgets, quest, drawing submission), against the same frame's drawing calls replayed straight through
// the renderer (the baseline: the same textures at the same places, no widgets, no scripts) in the same process.
// The game reaches the garden by playing back the committed recorded play-through. Then two copies at once, each
// on its own Xvfb, against one copy alone.
//   bench_game_frame [kxgame] [seconds] [rounds]   (under an X display, e.g. xvfb-run -a)
// Prints each round, then the best of each side and the median round.

#include "bench/common/GameCopies.h"
#include "tests/support/core/SourceDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace kx::bench;

namespace {

// The game as the play-through test runs it: the sample data beside the executable, its debug level raised as
// the recording was made, and the recorded input beside it.
bool PrepareGame(const fs::path& kxgame, const fs::path& folder)
{
    std::error_code ec;
    fs::copy(kxgame.parent_path(), folder, fs::copy_options::recursive, ec);
    if (!ec)
        fs::copy_file(fs::path(kx::test::SourceDir()) / "tests/app/data/garden.replay", folder / "garden.replay",
                      fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "cannot prepare the game in %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    return RaiseToDebugLevel2(folder);
}

constexpr const char* kGardenShown = "scene garden shown";

void InTheGarden(Copy& copy)
{
    copy.args = {"playback", "garden.replay"};
    copy.env = {std::string("KX_MEASURE_FROM=") + kGardenShown, "KX_MEASURE_RAW_DRAW=1", "KX_SUPPRESS_MESSAGE_BOXES=1"};
}

// Whether the game's scripts said the garden was shown before the measured frames: the frames of any screen
// before it (the loading window's few drawings) would make a figure that says nothing of the garden.
bool MeasuredTheGarden(const fs::path& log)
{
    std::ifstream in(log);
    bool shown = false;
    for (std::string line; std::getline(in, line);) {
        if (line.find("measured frame rate: ") != std::string::npos)
            return shown;
        // The game's own note of what it waits for names the text too.
        if (line.find(kGardenShown) != std::string::npos && line.find("waits for") == std::string::npos)
            shown = true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path kxgame =
        argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path().parent_path() / "app/kxgame";
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 3.0;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under xvfb-run -a\n");
        return 77;
    }
    char pattern[] = "/tmp/kx_game_frame_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path work = pattern;
    const fs::path folder = work / "game";
    if (!PrepareGame(kxgame, folder))
        return 1;

    std::printf("garden level, %s, %.0f s measured after 0.5 s in the level, %d rounds\n", kxgame.c_str(), seconds,
                rounds);
    std::vector<Copy> runs;
    for (int i = 0; i < rounds; ++i) {
        std::vector<Copy> one(1);
        one[0].data = work / "alone" / "data";
        one[0].run = work / "alone" / "run";
        one[0].log = one[0].data / "KxSamples/KxDemo/log.kxlog";
        InTheGarden(one[0]);
        if (!RunCopies(folder, one, seconds) || !one[0].rawFps) {
            std::fprintf(stderr, "round %d failed (log %s)\n", i, one[0].log.c_str());
            return 1;
        }
        if (!MeasuredTheGarden(one[0].log)) {
            std::fprintf(stderr, "round %d measured before the garden was shown (log %s)\n", i, one[0].log.c_str());
            return 1;
        }
        // What the replay drew a frame: "...; N drawing calls, M vertices a frame)".
        std::string drawn = LoggedAfter(one[0].log, "measured raw draw rate: ").value_or("");
        const size_t calls = drawn.find("s; ");
        drawn = calls == std::string::npos ? "" : drawn.substr(calls + 3);
        if (!drawn.empty() && drawn.back() == ')')
            drawn.pop_back();
        std::printf("round %d: game %6.1f frames/s, raw draw %6.1f frames/s (%s); frame time %s\n", i, *one[0].fps,
                    *one[0].rawFps, drawn.c_str(), one[0].frameTime.c_str());
        runs.push_back(one[0]);
    }
    // Each side's best round, as the other benchmarks keep each side's best turn: from one round to the next the
    // same binary's frame rate swings by a fifth on a machine whose host has other work.
    std::sort(runs.begin(), runs.end(), [](const Copy& a, const Copy& b) { return *a.fps < *b.fps; });
    const Copy& median = runs[runs.size() / 2];
    const Copy& best = runs.back();
    double bestRaw = 0;
    for (const Copy& run : runs)
        bestRaw = std::max(bestRaw, *run.rawFps);
    std::printf("best rounds: game %.1f frames/s, raw draw of the same quads (baseline) %.1f frames/s, ratio "
                "game/raw %.2f\n  frame time %s\nmedian round: game %.1f, raw %.1f frames/s, ratio %.2f\n",
                *best.fps, bestRaw, *best.fps / bestRaw, best.frameTime.c_str(), *median.fps, *median.rawFps,
                *median.fps / *median.rawFps);

    const bool shared = MeasureSharing(folder, work, seconds, InTheGarden);
    std::error_code ec;
    fs::remove_all(work, ec);
    return shared ? 0 : 1;
}
