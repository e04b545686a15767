#pragma once
// Copies of the sample game run at once, each on its own Xvfb with its own data folder, measuring their frame
// rate ("KX_MEASURE_FRAMES_SECONDS"), while the processors each copy's threads run on are sampled.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kx::bench {

namespace fs = std::filesystem;

// Raises the copy of the sample in folder from the debug level it ships with (1) to 2, where the game takes its
// measuring switches.
inline bool RaiseToDebugLevel2(const fs::path& folder)
{
    std::ifstream in(folder / "game.xml");
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    constexpr std::string_view shipped = "debug=\"1\"";
    const size_t at = xml.find(shipped);
    if (at == std::string::npos)
        return false;
    xml.replace(at, shipped.size(), "debug=\"2\"");
    std::ofstream out(folder / "game.xml", std::ios::trunc);
    out << xml;
    return bool(out.flush());
}

// The environment of this process with the game's own folders for its data and its single-instance lock.
inline std::vector<std::string> GameEnvironment(const fs::path& data, const fs::path& run, const std::string& display,
                                                double seconds, const std::vector<std::string>& extra)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("XDG_DATA_HOME=") || entry.starts_with("XDG_RUNTIME_DIR=") ||
            entry.starts_with("KX_EXIT_AFTER_FIRST_FRAME=") || entry.starts_with("KX_MEASURE_FRAMES_SECONDS=") ||
            entry.starts_with("KX_MEASURE_FROM=") || entry.starts_with("KX_MEASURE_RAW_DRAW=") ||
            entry.starts_with("DISPLAY="))
            continue;
        env.emplace_back(entry);
    }
    env.push_back("XDG_DATA_HOME=" + data.string());
    env.push_back("XDG_RUNTIME_DIR=" + run.string());
    env.push_back("KX_MEASURE_FRAMES_SECONDS=" + std::to_string(seconds));
    env.push_back("DISPLAY=" + display);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

struct Copy {
    fs::path data, run, log;
    std::vector<std::string> args; // after the program's name; the game runs in its own folder
    std::vector<std::string> env;  // added to the environment
    std::string rateKey = "measured frame rate: ";
    std::optional<double> rawFps; // "measured raw draw rate: " when the copy measured it
    std::string frameTime;        // the text of its "measured frame time: " line
    pid_t pid = 0;
    pid_t server = 0;
    std::string display;
    std::string allowed;         // the processors the game's main thread may use
    std::map<int, int> mainSeen; // processor -> samples of the main thread running on it
    std::set<int> threadsSeen;   // every processor any of its threads ran on
    std::optional<double> fps;
};

// A private Xvfb; its display name comes back through a pipe once it accepts clients.
inline bool StartServer(Copy& copy)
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

inline void StopServer(Copy& copy)
{
    if (copy.server == 0)
        return;
    kill(copy.server, SIGTERM);
    waitpid(copy.server, nullptr, 0);
    copy.server = 0;
}

inline bool Spawn(const fs::path& folder, Copy& copy, double seconds)
{
    if (!StartServer(copy)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    fs::remove_all(copy.data);
    fs::create_directories(copy.data);
    fs::create_directories(copy.run);
    chmod(copy.run.c_str(), 0700);
    const std::vector<std::string> env = GameEnvironment(copy.data, copy.run, copy.display, seconds, copy.env);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string exe = (folder / "kxgame").string();
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& arg : copy.args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addchdir_np(&quiet, folder.c_str());
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&copy.pid, exe.c_str(), &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    return spawned == 0;
}

// Field 39 of a task's stat line: the processor it last ran on.
inline int LastProcessor(const fs::path& stat)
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

inline void Sample(Copy& copy)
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

// The text after the key on the log's first line that holds it.
inline std::optional<std::string> LoggedAfter(const fs::path& log, const std::string& key)
{
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (const size_t at = line.find(key); at != std::string::npos)
            return line.substr(at + key.size());
    return std::nullopt;
}

inline std::optional<double> MeasuredRate(const fs::path& log, const std::string& key = "measured frame rate: ")
{
    const std::optional<std::string> text = LoggedAfter(log, key);
    return text ? std::optional<double>(std::atof(text->c_str())) : std::nullopt;
}

// Runs the copies at once, sampling where they run every 50 ms until all have ended.
inline bool RunCopies(const fs::path& folder, std::vector<Copy>& copies, double seconds)
{
    for (Copy& copy : copies) {
        if (!Spawn(folder, copy, seconds)) {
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
                copy.fps = MeasuredRate(copy.log, copy.rateKey);
                copy.rawFps = MeasuredRate(copy.log, "measured raw draw rate: ");
                copy.frameTime = LoggedAfter(copy.log, "measured frame time: ").value_or("");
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

inline std::string Processors(const std::map<int, int>& seen)
{
    std::string text;
    for (const auto& [processor, samples] : seen)
        text += (text.empty() ? "" : ", ") + std::to_string(processor) + " (" + std::to_string(samples) + "x)";
    return text;
}

inline void PrintCopy(const char* what, const Copy& copy)
{
    std::printf("%-28s %6.1f frames/s; may use processors %s; main thread ran on %s; its threads on %zu "
                "processors\n",
                what, copy.fps.value_or(0), copy.allowed.c_str(), Processors(copy.mainSeen).c_str(),
                copy.threadsSeen.size());
}

// One copy alone, then two at once.
inline bool MeasureSharing(const fs::path& folder, const fs::path& work, double seconds,
                           const std::function<void(Copy&)>& configure = {})
{
    const auto copyIn = [&](const char* name) {
        Copy copy;
        copy.data = work / name / "data";
        copy.run = work / name / "run";
        copy.log = copy.data / "KxSamples/KxDemo/log.kxlog";
        if (configure)
            configure(copy);
        return copy;
    };
    std::printf("frames per second without the limiter, %.0f s after settling\n", seconds);
    // The lone copy runs before and after the pair, and the baseline is their mean: on a shared machine the
    // load of others changes within a minute.
    std::vector<Copy> before{copyIn("alone")}, after{copyIn("alone")}, pair{copyIn("first"), copyIn("second")};
    for (std::vector<Copy>* run : {&before, &pair, &after}) {
        if (!RunCopies(folder, *run, seconds)) {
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

} // namespace kx::bench
