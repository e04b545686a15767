#include "tests/support/ScreenPixel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kx::test {

namespace {

// Captures the screen and prints what format (ImageMagick's -format, of the captured image after the extra
// operations) asks, reading `count` integers back.
std::vector<int> ReadScreen(const std::string& operations, const std::string& format, size_t count)
{
    char path[] = "/tmp/kx-screen-XXXXXX.png";
    const int fd = ::mkstemps(path, 4);
    if (fd < 0)
        return {};
    ::close(fd);
    // A busy X server refuses a connection now and then: the capture is tried again for a while.
    const std::string command = std::string("for i in $(seq 1 20); do import -window root ") + path +
                                " && break; sleep 0.1; done && convert " + path + " " + operations + " -format '" +
                                format + "' info:";
    std::vector<int> values(count, -1);
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        for (int& value : values)
            if (std::fscanf(pipe, "%d", &value) != 1) {
                values.clear();
                break;
            }
        ::pclose(pipe);
    }
    std::remove(path);
    return values;
}

} // namespace

std::vector<int> ScreenPixel(int x, int y)
{
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    return ReadScreen(
        "", "%[fx:int(255*p{" + at + "}.r)] %[fx:int(255*p{" + at + "}.g)] %[fx:int(255*p{" + at + "}.b)]", 3);
}

std::vector<int> ScreenRange(int x, int y, int width, int height)
{
    const std::string crop = "-crop " + std::to_string(width) + "x" + std::to_string(height) + "+" + std::to_string(x) +
                             "+" + std::to_string(y) + " +repage";
    return ReadScreen(crop,
                      "%[fx:int(255*minima.r+0.5)] %[fx:int(255*minima.g+0.5)] %[fx:int(255*minima.b+0.5)] "
                      "%[fx:int(255*maxima.r+0.5)] %[fx:int(255*maxima.g+0.5)] %[fx:int(255*maxima.b+0.5)]",
                      6);
}

} // namespace kx::test
