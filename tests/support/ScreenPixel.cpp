#include "tests/support/ScreenPixel.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kx::test {

namespace {

// Runs a program with its arguments and no shell between, so that no name in them is read as a command line: true
// when it ended with status 0. Its standard output goes to output when one is given.
bool Run(std::vector<std::string> arguments, std::string* output = nullptr)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int ends[2] = {-1, -1};
    if (output && ::pipe2(ends, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (output)
        ::posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t child = 0;
    const bool started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    ::posix_spawn_file_actions_destroy(&actions);
    if (output) {
        ::close(ends[1]);
        char chunk[256];
        for (ssize_t n; started && (n = ::read(ends[0], chunk, sizeof chunk)) != 0;)
            if (n > 0)
                output->append(chunk, size_t(n));
            else if (errno != EINTR)
                break;
        ::close(ends[0]);
    }
    int status = 0;
    while (started && ::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    return started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Captures the screen and prints what format (ImageMagick's -format, of the captured image after the extra
// operations) asks, reading `count` integers back.
std::vector<int> ReadScreen(const std::vector<std::string>& operations, const std::string& format, size_t count)
{
    // In the temporary directory the test was given, where a file left behind is seen.
    std::error_code failed;
    std::string path = (std::filesystem::temp_directory_path(failed) / "kx-screen-XXXXXX.png").string();
    const int fd = failed ? -1 : ::mkstemps(path.data(), 4);
    if (fd < 0)
        return {};
    ::close(fd);
    // A busy X server refuses a connection now and then: the capture is tried again for a while.
    bool captured = false;
    for (int attempt = 0; attempt < 20 && !(captured = Run({"import", "-window", "root", path})); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> convert = {"convert", path};
    convert.insert(convert.end(), operations.begin(), operations.end());
    convert.insert(convert.end(), {"-format", format, "info:"});
    // What convert prints is read whatever its status: a warning of its own does not spoil the values.
    std::string printed;
    if (captured)
        Run(convert, &printed);
    std::istringstream in(printed);
    std::vector<int> values(count, -1);
    for (int& value : values)
        if (!(in >> value)) {
            values.clear();
            break;
        }
    std::remove(path.c_str());
    return values;
}

} // namespace

std::vector<int> ScreenPixel(int x, int y)
{
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    return ReadScreen(
        {}, "%[fx:int(255*p{" + at + "}.r)] %[fx:int(255*p{" + at + "}.g)] %[fx:int(255*p{" + at + "}.b)]", 3);
}

std::vector<int> ScreenRange(int x, int y, int width, int height)
{
    const std::string crop =
        std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y);
    return ReadScreen({"-crop", crop, "+repage"},
                      "%[fx:int(255*minima.r+0.5)] %[fx:int(255*minima.g+0.5)] %[fx:int(255*minima.b+0.5)] "
                      "%[fx:int(255*maxima.r+0.5)] %[fx:int(255*maxima.g+0.5)] %[fx:int(255*maxima.b+0.5)]",
                      6);
}

} // namespace kx::test
