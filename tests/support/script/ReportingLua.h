#pragma once
// A Lua host that keeps its error reports for the checks, instead of showing and logging them.

#include "core/diag/MessageBox.h"
#include "script/lua/Lua.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace kx::test {

class CReportingLua : public lua::CLua {
public:
    explicit CReportingLua(const std::string& id = "") : CLua(id, false) { diag::Supress(true); }
    void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)))
    {
        char text[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        reports.emplace_back(text);
    }
    std::vector<std::string> reports;
};

} // namespace kx::test
