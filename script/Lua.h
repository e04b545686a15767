#pragma once
// The framework's Lua interpreter: a binding host owning one Lua state with the standard libraries and
// LuaFileSystem, found again by its id. Script errors are shown ("Lua Error") and logged, never raised.

#include "script/Host.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kx::misc {
class CFileWatcher;
}

namespace kx::lua {

class CLua : public kxbind::CHost {
public:
    using TimeSource = uint32_t (*)();

    CLua(const std::string& id, bool watchFiles);
    ~CLua() override;

    static CLua* GetLua(const std::string& id);
    // Whether host is a live interpreter: engine objects that keep a host (a tree's event handler) ask before
    // they call it.
    static bool IsLive(const CLua* host);

    void LoadScript(const char* path);
    void LoadLuaScripts(const char* folder);
    bool Run(const std::string& code);
    bool Run(const char* code) { return Run(std::string(code ? code : "")); }
    void CheckFileChanges();
    const std::string& GetId() const { return m_id; }

    void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    virtual void ReportLuaError();

    // One incremental collection step for every named interpreter, at most once per interval.
    static void UpdateGarbageCollection();
    static void SetGarbageCollectionStep(int size);
    // The application clock in milliseconds (the time manager's); tests may replace it.
    static void SetTimeSource(TimeSource source);

    // Caption of the boxes of script errors, and of the box of a script file that does not compile (shown
    // before the error itself).
    static constexpr const char* kErrorCaption = "Lua Error";
    static constexpr const char* kLoadErrorCaption = "Error";

private:
    bool RunLoaded(int status);

    lua_State* m_lua = nullptr;
    std::string m_id;
    std::unique_ptr<kx::misc::CFileWatcher> m_watcher;
};

} // namespace kx::lua
