#pragma once
// The Lua host of the harness: the game's host, with every report also kept for the suite to check.

#include "script/lua/Lua.h"

#include <string>
#include <vector>

namespace kx::test {

class CTestLua : public kx::lua::CLua {
public:
    CTestLua() : CLua("main", false) {}
    void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    std::vector<std::string> reports;
};

// The probe classes scripts test the binding with.
void BindProbe(kxbind::CHost& host);
// Frames on an injected clock, input through the widget manager and a platform for modal runs.
void BindGuiDriver(CTestLua& lua);
// __kxtest_signatures: the declarations of a bound class or function, as their signature texts.
void BindDeclarations(CTestLua& lua);

} // namespace kx::test

namespace lifetimes {
// Engine-owned levels, boxes and windows for the lifetime suites (lifetimes.*), and their release.
void Bind(kx::lua::CLua& lua);
void DropAll();
} // namespace lifetimes
