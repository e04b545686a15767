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
    // Once per frame, every frame: one broken thread must not stop the others for the rest of the level. A thread
    // that fails every frame gives one box; its failures after the first are counted in the log.
    void ManageThreads();

private:
    kx::misc::CLivePtr<kx::lua::CLua> m_lua;
    // A script may give a group it removes later.
    kx::misc::CLivePtr<const kx::core::CGroupTimer> m_timer;
};

} // namespace qe
