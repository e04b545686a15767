#pragma once
// The engine side of the scripts' coroutines: which Lua state runs them and which timer group measures their
// time; resumes them once per frame through the script function "ManageThreads".

namespace kx::core {
class CGroupTimer;
}
namespace kx::lua {
class CLua;
}

#include "core/lifetime/LivePtr.h"

#include <string>
#include <vector>

namespace qe {

class CLuaThreadManager {
public:
    static CLuaThreadManager& Instance();

    void SetLua(kx::lua::CLua& lua);
    // Null once the state is gone.
    kx::lua::CLua* GetLua() const;
    void SetTimer(const kx::core::CGroupTimer* timer);
    float GetElapsedTime() const;
    void Clear();
    // A "Lua Error" box with the text.
    void Error(const std::string& text);
    // Once per frame, every frame: one broken thread must not stop the others for the rest of the level. Each
    // distinct failure is reported once for the state, so a thread that fails every frame gives one box.
    void ManageThreads();

private:
    // How many distinct failures are remembered; later new ones are still reported, once per change of text.
    static constexpr size_t kRememberedErrors = 64;

    void Report(kx::lua::CLua& lua, std::string error);

    kx::misc::CLivePtr<kx::lua::CLua> m_lua;
    // A script may give a group it removes later.
    kx::misc::CLivePtr<const kx::core::CGroupTimer> m_timer;
    std::vector<std::string> m_reported;
};

} // namespace qe
