#pragma once
// The engine side of the scripts' coroutines: which Lua state runs them and which timer group measures their
// time; resumes them once per frame through the script function "ManageThreads".

namespace kx::core {
class CGroupTimer;
}
namespace kx::lua {
class CLua;
}

#include "core/misc/LivePtr.h"

#include <string>

namespace qe {

class CLuaThreadManager {
public:
    static CLuaThreadManager& Instance();

    void SetLua(kx::lua::CLua& lua);
    // Null once the state is gone.
    kx::lua::CLua* GetLua() const;
    void SetTimer(const kx::core::CGroupTimer* timer) { m_timer = timer; }
    float GetElapsedTime() const;
    void Clear();
    // A "Lua Error" box with the text.
    void Error(const std::string& text);
    // Once per frame. A failed call is reported once; the threads then rest until a state is set again, so the
    // game goes on without a box every frame.
    void ManageThreads();

private:
    kx::misc::CLivePtr<kx::lua::CLua> m_lua;
    const kx::core::CGroupTimer* m_timer = nullptr;
    bool m_failed = false;
};

} // namespace qe
