#include "tests/support/ScreenPixel.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace kx::test {

std::vector<int> ScreenPixel(int x, int y)
{
    char path[] = "/tmp/kx-screen-XXXXXX.png";
    const int fd = ::mkstemps(path, 4);
    if (fd < 0)
        return {};
    ::close(fd);
    const std::string at = std::to_string(x) + "," + std::to_string(y);
    // A busy X server refuses a connection now and then: the capture is tried again for a while.
    const std::string command = std::string("for i in $(seq 1 20); do import -window root ") + path +
                                " && break; sleep 0.1; done && convert " + path + " -format '%[fx:int(255*p{" + at +
                                "}.r)] %[fx:int(255*p{" + at + "}.g)] %[fx:int(255*p{" + at + "}.b)]' info:";
    std::vector<int> rgb(3, -1);
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "%d %d %d", &rgb[0], &rgb[1], &rgb[2]) != 3)
            rgb.clear();
        ::pclose(pipe);
    }
    std::remove(path);
    return rgb;
}

} // namespace kx::test
