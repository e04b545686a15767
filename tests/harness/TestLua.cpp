/*
 * Formats each error once, stores the text in reports for a suite to read, and passes it on to the
 * base host.
 */
#include "tests/harness/TestLua.h"

#include <cstdarg>
#include <cstdio>

namespace kx::test {

void CTestLua::Error(const char* format, ...)
{
    static char text[65536];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    reports.emplace_back(text);
    // Passed as an argument, not as the format, so a percent sign in the message is not
    // interpreted again.
    CLua::Error("%s", text);
}

} // namespace kx::test
