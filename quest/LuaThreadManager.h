#pragma once
// The engine side of the scripts' coroutines: which Lua state runs them and which timer group measures their
// time; resumes them once per frame through the script function "ManageThreads".

namespace kx::core {
class CGroupTimer;
}
namespace kx::lua {
class CLua;
}

#include <string>

namespace qe {

class CLuaThreadManager {
public:
    static CLuaThreadManager& Instance();

    void SetLua(kx::lua::CLua& lua);
    kx::lua::CLua* GetLua() const { return m_lua; }
    void SetTimer(const kx::core::CGroupTimer* timer) { m_timer = timer; }
    float GetElapsedTime() const;
    void Clear();
    // A "Lua Error" box with the text.
    void Error(const std::string& text);
    // Once per frame. A failed call is reported once; the threads then rest until a state is set again, so the
    // game goes on without a box every frame.
    void ManageThreads();

private:
    kx::lua::CLua* m_lua = nullptr;
    const kx::core::CGroupTimer* m_timer = nullptr;
    bool m_failed = false;
};

} // namespace qe
