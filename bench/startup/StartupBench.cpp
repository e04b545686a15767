// Start-up time of the sample game: from the moment the process is started to its first presented frame, taken
// as the time until the process ended minus what its log shows between "first frame presented" and the end of
// the shut-down. Run in the same process on the same copy of the game: the start from the XML declarations
// (no binary images, the baseline) and the start from the images written by "--create-dumps".
//   bench_startup [kxgame] [rounds]   (under an X display, e.g. xvfb-run -a)

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench/common/GameCopies.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace kx::bench;

namespace {

// "[HH:MM:SS:mmm][...": the line's time in milliseconds since the log was created.
std::optional<double> LineTime(const std::string& line)
{
    unsigned h = 0, m = 0, s = 0, ms = 0;
    if (std::sscanf(line.c_str(), "[%u:%u:%u:%u]", &h, &m, &s, &ms) != 4)
        return std::nullopt;
    return ((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms;
}

struct Game {
    fs::path folder;
    fs::path log;
};

// Milliseconds from the spawn to the first presented frame, or nothing when the run failed.
std::optional<double> StartOnce(const Game& game, const char* extra)
{
    fs::remove(game.log);
    const std::string exe = (game.folder / "kxgame").string();
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    if (extra)
        argv.push_back(const_cast<char*>(extra));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    // The game's own output would drown the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(pid, &status, 0);
    const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream in(game.log);
    std::optional<double> first, last;
    for (std::string line; std::getline(in, line);) {
        const std::optional<double> t = LineTime(line);
        if (!t)
            continue;
        if (line.find("first frame presented") != std::string::npos)
            first = t;
        last = t;
    }
    if (!first || !last)
        return std::nullopt;
    return total - (*last - *first);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::optional<double> Measure(const Game& game, int rounds, const char* what)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const std::optional<double> t = StartOnce(game, nullptr);
        if (!t) {
            std::fprintf(stderr, "%s: run %d failed (log %s)\n", what, i, game.log.c_str());
            return std::nullopt;
        }
        times.push_back(*t);
    }
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    std::printf("%-28s median %7.1f ms  (min %.1f, max %.1f, %d starts)\n", what, Median(times), *lo, *hi, rounds);
    return Median(times);
}

} // namespace

int main(int argc, char** argv)
{
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path kxgame =
        argc > 1 ? fs::path(argv[1]) : self.parent_path().parent_path().parent_path() / "app/kxgame";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const double seconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 5.0;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "needs an X display: run under xvfb-run -a\n");
        return 77;
    }
    std::error_code ec;
    char pattern[] = "/tmp/kx_startup_bench.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path work = pattern;
    Game game{work / "game", work / "data/KxSamples/KxDemo/log.kxlog"};
    // The game with its sample data as built beside the executable, without any image written earlier.
    fs::copy(kxgame.parent_path(), game.folder, fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", kxgame.parent_path().c_str(), ec.message().c_str());
        return 1;
    }
    // KX_EXIT_AFTER_FIRST_FRAME works from debug level 2 on.
    if (!RaiseToDebugLevel2(game.folder)) {
        std::fprintf(stderr, "cannot raise the debug level in %s\n", (game.folder / "game.xml").c_str());
        return 1;
    }
    for (const auto& entry : fs::recursive_directory_iterator(game.folder))
        if (entry.path().extension() == ".bindump")
            fs::remove(entry.path(), ec);
    fs::create_directories(work / "run");
    chmod((work / "run").c_str(), 0700);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
    setenv("KX_SUPPRESS_MESSAGE_BOXES", "1", 1);
    setenv("KX_EXIT_AFTER_FIRST_FRAME", "1", 1);

    std::printf("sample game start to first presented frame, %s\n", kxgame.c_str());
    StartOnce(game, nullptr); // warm the file cache and the shader caches alike for both
    const std::optional<double> fromXml = Measure(game, rounds, "from the XML (baseline)");
    if (!StartOnce(game, "--create-dumps") && !fs::exists(game.folder / "properties/resources.bindump")) {
        std::fprintf(stderr, "--create-dumps failed\n");
        return 1;
    }
    const std::optional<double> fromImages = Measure(game, rounds, "from the binary images");
    if (fromXml && fromImages)
        std::printf("ratio images/XML: %.2f (goal: under 300 ms with images: %s)\n", *fromImages / *fromXml,
                    *fromImages < 300 ? "met" : "not met");
    const bool shared = MeasureSharing(game.folder, work, seconds);
    fs::remove_all(work, ec);
    return fromXml && fromImages && shared ? 0 : 1;
}
