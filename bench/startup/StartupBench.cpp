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

extern char** environ;

namespace fs = std::filesystem;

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

// The environment of this process with the game's own folders for its data and its single-instance lock.
std::vector<std::string> GameEnvironment(const fs::path& data, const fs::path& run, const std::string& display,
                                         double seconds)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("XDG_RUNTIME_DIR=") ||
            entry.starts_with("KX_EXIT_AFTER_FIRST_FRAME=") || entry.starts_with("KX_MEASURE_FRAMES_SECONDS=") ||
            entry.starts_with("DISPLAY="))
            continue;
        env.emplace_back(entry);
    }
    env.push_back("XDG_DATA_HOME=" + data.string());
    env.push_back("XDG_RUNTIME_DIR=" + run.string());
    env.push_back("KX_MEASURE_FRAMES_SECONDS=" + std::to_string(seconds));
    env.push_back("DISPLAY=" + display);
    return env;
}

struct Copy {
    fs::path data, run, log;
    pid_t pid = 0;
    pid_t server = 0;
    std::string display;
    std::string allowed;         // the processors the game's main thread may use
    std::map<int, int> mainSeen; // processor -> samples of the main thread running on it
    std::set<int> threadsSeen;   // every processor any of its threads ran on
    std::optional<double> fps;
};

// A private Xvfb; its display name comes back through a pipe once it accepts clients.
bool StartServer(Copy& copy)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1280x1024x24", "-nolisten",  "tcp",      nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addclose(&quiet, fds[0]);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&copy.server, "Xvfb", &quiet, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&quiet);
    close(fds[1]);
    std::string number;
    char c = 0;
    while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (spawned != 0 || number.empty()) {
        copy.server = 0;
        return false;
    }
    copy.display = ":" + number;
    return true;
}

void StopServer(Copy& copy)
{
    if (copy.server == 0)
        return;
    kill(copy.server, SIGTERM);
    waitpid(copy.server, nullptr, 0);
    copy.server = 0;
}

bool Spawn(const Game& game, Copy& copy, double seconds)
{
    if (!StartServer(copy)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    fs::remove_all(copy.data);
    fs::create_directories(copy.data);
    fs::create_directories(copy.run);
    chmod(copy.run.c_str(), 0700);
    const std::vector<std::string> env = GameEnvironment(copy.data, copy.run, copy.display, seconds);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string exe = (game.folder / "kxgame").string();
    char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&copy.pid, exe.c_str(), &quiet, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0;
}

// Field 39 of a task's stat line: the processor it last ran on.
int LastProcessor(const fs::path& stat)
{
    std::ifstream in(stat);
    std::string text;
    std::getline(in, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 39 && rest >> field; ++i)
        if (i == 39)
            return std::atoi(field.c_str());
    return -1;
}

void Sample(Copy& copy)
{
    const fs::path proc = fs::path("/proc") / std::to_string(copy.pid);
    if (copy.allowed.empty()) {
        std::ifstream status(proc / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("Cpus_allowed_list:"))
                copy.allowed = line.substr(line.find_first_not_of(" \t", 18));
    }
    const int main = LastProcessor(proc / "stat");
    if (main >= 0)
        ++copy.mainSeen[main];
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(proc / "task", ec))
        if (const int p = LastProcessor(task.path() / "stat"); p >= 0)
            copy.threadsSeen.insert(p);
}

std::optional<double> MeasuredRate(const fs::path& log)
{
    std::ifstream in(log);
    const std::string key = "measured frame rate: ";
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find(key); at != std::string::npos)
            return std::atof(line.c_str() + at + key.size());
    return std::nullopt;
}

// Runs the copies at once, sampling where they run every 50 ms until all have ended.
bool RunCopies(const Game& game, std::vector<Copy>& copies, double seconds)
{
    for (Copy& copy : copies) {
        if (!Spawn(game, copy, seconds)) {
            for (Copy& started : copies) {
                if (started.pid != 0) {
                    kill(started.pid, SIGTERM);
                    waitpid(started.pid, nullptr, 0);
                }
                StopServer(started);
            }
            return false;
        }
    }
    bool ok = true;
    // A copy that never ends its measurement (a start-up that fails, a window that never becomes active) is
    // ended after two minutes beyond it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 120);
    for (size_t running = copies.size(); running > 0;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (std::chrono::steady_clock::now() > deadline)
            for (Copy& copy : copies)
                if (copy.pid != 0)
                    kill(copy.pid, SIGKILL);
        running = 0;
        for (Copy& copy : copies) {
            if (copy.pid == 0)
                continue;
            int status = 0;
            if (waitpid(copy.pid, &status, WNOHANG) == copy.pid) {
                copy.pid = 0;
                StopServer(copy);
                ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                copy.fps = MeasuredRate(copy.log);
                continue;
            }
            ++running;
            Sample(copy);
        }
    }
    for (const Copy& copy : copies)
        ok = ok && copy.fps.has_value();
    return ok;
}

std::string Processors(const std::map<int, int>& seen)
{
    std::string text;
    for (const auto& [processor, samples] : seen)
        text += (text.empty() ? "" : ", ") + std::to_string(processor) + " (" + std::to_string(samples) + "x)";
    return text;
}

void PrintCopy(const char* what, const Copy& copy)
{
    std::printf("%-28s %6.1f frames/s; may use processors %s; main thread ran on %s; its threads on %zu "
                "processors\n",
                what, copy.fps.value_or(0), copy.allowed.c_str(), Processors(copy.mainSeen).c_str(),
                copy.threadsSeen.size());
}

// One copy alone, then two at once.
bool MeasureSharing(const Game& game, const fs::path& work, double seconds)
{
    const auto copyIn = [&](const char* name) {
        Copy copy;
        copy.data = work / name / "data";
        copy.run = work / name / "run";
        copy.log = copy.data / "KxSamples/KxDemo/log.kxlog";
        return copy;
    };
    std::printf("frames per second without the limiter, %.0f s after 2 s of settling\n", seconds);
    // The lone copy runs before and after the pair, and the baseline is their mean: on a shared machine the
    // load of others changes within a minute.
    std::vector<Copy> before{copyIn("alone")}, after{copyIn("alone")}, pair{copyIn("first"), copyIn("second")};
    for (std::vector<Copy>* run : {&before, &pair, &after}) {
        if (!RunCopies(game, *run, seconds)) {
            std::fprintf(stderr, "a copy failed (log %s)\n", (*run)[0].log.c_str());
            return false;
        }
    }
    PrintCopy("one copy alone, before", before[0]);
    PrintCopy("two at once: first", pair[0]);
    PrintCopy("two at once: second", pair[1]);
    PrintCopy("one copy alone, after", after[0]);
    const double lone = (*before[0].fps + *after[0].fps) / 2;
    const double r1 = *pair[0].fps / lone, r2 = *pair[1].fps / lone;
    const unsigned processors = std::thread::hardware_concurrency();
    std::printf("ratio two at once/alone (mean of the two lone runs, the baseline): %.2f and %.2f (goal: both at "
                "least 0.80 with 4 or more processors, %u here: %s)\n",
                r1, r2, processors, processors < 4 ? "not applicable" : (r1 >= 0.8 && r2 >= 0.8 ? "met" : "not met"));
    return true;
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
    const bool shared = MeasureSharing(game, work, seconds);
    fs::remove_all(work, ec);
    return fromXml && fromImages && shared ? 0 : 1;
}
