#pragma once
// The framework's Lua interpreter: a binding host owning one Lua state with the standard libraries and
// LuaFileSystem, found again by its id. Script errors are shown ("Lua Error") and logged, never raised.

#include "core/lifetime/LiveObject.h"
#include "script/bind/Host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kx::misc {
class CFileWatcher;
}

namespace kx::lua {

// Widgets, windows and the thread manager keep the interpreter that runs their handlers, which may go with its
// level first: interpreters are live objects.
class CLua : public kxbind::CHost, public kx::misc::CLiveObject {
public:
    using TimeSource = uint32_t (*)();

    CLua(const std::string& id, bool watchFiles);
    ~CLua() override;

    static CLua* GetLua(const std::string& id);
    // The ids of the interpreters registered now (the nearest of them names a misspelt one).
    static std::vector<std::string> GetIds();
    // Makes this interpreter the one its id finds, in place of an earlier one that still runs (a level's new
    // state while the old level's window still refers to the old one).
    void TakeId();

    // Reads and runs a script file; false when it is missing, does not compile or fails as it runs (reported).
    bool LoadScript(const char* path);
    void LoadLuaScripts(const char* folder);
    bool Run(const std::string& code);
    bool Run(const char* code) { return Run(std::string(code ? code : "")); }
    // Runs code that its reports name as description: its line N is "description, line N" in the box, the log and
    // the traceback, for its compile errors and for the errors of what it defines (Lua itself cuts a chunk's
    // name to 59 characters, too few for an object of a quest file with its level and scene).
    bool RunDescribed(const std::string& code, const std::string& description);
    void CheckFileChanges();
    // How often the watcher looked at the loaded scripts so far (0 when files are not watched).
    uint64_t FileLooks() const;
    const std::string& GetId() const { return m_id; }

    void Error(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void ErrorOncePerKey(const std::string& key, std::string (*text)(void*), void* context) override;
    virtual void ReportLuaError();

    // One incremental collection step for every named interpreter, at most once per interval.
    static void UpdateGarbageCollection();
    static void SetGarbageCollectionStep(int size);
    // The application clock in milliseconds (the time manager's); tests may replace it.
    static void SetTimeSource(TimeSource source);

    // Caption of the boxes of script errors.
    static constexpr const char* kErrorCaption = "Lua Error";

private:
    bool RunLoaded(int status);

    lua_State* m_lua = nullptr;
    std::string m_id;
    std::unique_ptr<kx::misc::CFileWatcher> m_watcher;
};

} // namespace kx::lua
