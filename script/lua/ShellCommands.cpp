#include "script/lua/ShellCommands.h"

#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"
#include "core/commands/CommandPipe.h"
#include "core/commands/CommandReaper.h"
#include "core/commands/ShellCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <unistd.h>

namespace kx::lua {

namespace {

// The commands of the files that io.popen gave and that are not closed yet, by their streams. A stream here is open
// for as long as it is here: the engine alone closes it, whatever a script does to its file's environment or
// metatable, and nothing here points into the scripts' memory.
// Never destroyed: a process that ends with one left (a state never closed) must not wait for it at its exit.
std::map<FILE*, std::unique_ptr<core::CShellCommand>>& Commands()
{
    static auto* commands = new std::map<FILE*, std::unique_ptr<core::CShellCommand>>;
    return *commands;
}

// Open files past which io.popen collects the scripts' garbage first: files that scripts let go unclosed (the
// reference page's own "io.popen(...):read()") hold a descriptor each until they are collected.
constexpr size_t kCollectPastOpenFiles = 256;

// The work of the Lua functions below, in frames of their own: only plain values cross the Lua calls that may raise.
int RunCommand(const char* command)
{
    try {
        core::CShellCommand shell;
        const int error = shell.Start(command);
        if (error != 0)
            return error == ENOENT || error == EACCES ? 127 << 8 : -1;
        return shell.Wait();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// The modes glibc's popen() takes: "r" or "w", with "e" (close-on-exec, which the game's end of the pipe always is)
// anywhere, each letter as often as the caller likes, but never both "r" and "w". Whether it reads; false with the
// mode refused.
bool ReadPopenMode(const char* mode, bool& reading)
{
    bool r = false, w = false;
    for (const char* letter = mode; *letter; ++letter) {
        if (*letter == 'r')
            r = true;
        else if (*letter == 'w')
            w = true;
        else if (*letter != 'e')
            return false;
    }
    reading = r;
    return r != w;
}

// The file of a new command's pipe, or null with error set.
FILE* StartPopen(const char* command, const char* mode, int& error)
{
    bool reading = false;
    if (!ReadPopenMode(mode, reading)) {
        error = EINVAL;
        return nullptr;
    }
    try {
        auto shell = std::make_unique<core::CShellCommand>();
        error = shell->Start(command,
                             reading ? core::CShellCommand::Pipe::FromCommand : core::CShellCommand::Pipe::ToCommand);
        if (error != 0)
            return nullptr;
        FILE* file = shell->OpenPipe();
        if (!file) {
            error = errno;
            return nullptr;
        }
        Commands().emplace(file, std::move(shell));
        return file;
    } catch (const std::bad_alloc&) {
        error = ENOMEM;
        return nullptr;
    }
}

// As pclose(): the file is closed first, so that a command writing to it is not left waiting; then the command's wait
// status, -1 when it could not be waited for.
int FinishPopen(FILE* file)
{
    auto node = Commands().extract(file);
    std::fclose(file);
    return node.empty() ? -1 : node.mapped()->Wait();
}

// A file collected unclosed: its status can no longer be read, and the frame must not wait for its command, which is
// ended and reaped on the side.
void DropPopen(FILE* file)
{
    auto node = Commands().extract(file);
    core::CloseWithoutWaiting(file);
    if (!node.empty())
        core::AbandonCommand(std::move(node.mapped()));
}

// The file handle at index 1, checked as Lua checks it, and its size too: a script can give any userdata the files'
// metatable.
FILE** FileAt(lua_State* L)
{
    auto* handle = static_cast<FILE**>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    if (lua_objlen(L, 1) < sizeof(FILE*))
        luaL_typerror(L, 1, LUA_FILEHANDLE);
    return handle;
}

bool IsPopenFile(FILE* file) { return file && Commands().count(file) > 0; }

int IoPopen(lua_State* L)
{
    const char* command = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    if (Commands().size() >= kCollectPastOpenFiles)
        lua_gc(L, LUA_GCCOLLECT, 0);
    // Made before the command starts, as Lua's own does: a failure to make it must not leave a command running.
    FILE** file = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *file = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    int error = 0;
    *file = StartPopen(command, mode, error);
    if (*file)
        return 1;
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", command, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

int PushCloseResult(lua_State* L, int status, int error)
{
    if (status != -1) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    lua_pushstring(L, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

// The files' close (file:close(), io.close(), and the __close of io.popen's files). Lua 5.1's calls whatever C function
// the file's environment names, a null one too: a script that swapped the environment (debug.setfenv) crashed the
// game. io.popen's files are closed by the engine whatever their environment; Lua's own close as their environment
// says, and one without a close function there is the script's error, with its line.
int CloseFile(lua_State* L)
{
    // io.close() closes the default output, which the io library keeps in its environment, this function's too.
    if (lua_isnone(L, 1))
        lua_rawgeti(L, LUA_ENVIRONINDEX, 2);
    FILE** handle = FileAt(L);
    if (!*handle)
        return luaL_error(L, "attempt to use a closed file");
    if (IsPopenFile(*handle)) {
        FILE* file = *handle;
        *handle = nullptr;
        const int status = FinishPopen(file);
        return PushCloseResult(L, status, errno);
    }
    lua_settop(L, 1);
    lua_getfenv(L, 1);
    lua_getfield(L, -1, "__close");
    if (!lua_isfunction(L, -1) || lua_tocfunction(L, -1) == &CloseFile)
        return luaL_error(L, "attempt to close a file whose environment has no close function");
    lua_pushvalue(L, 1);
    lua_call(L, 1, LUA_MULTRET);
    return lua_gettop(L) - 2;
}

// The files' collection: io.popen's by the engine (the command ended and reaped on the side), Lua's own as Lua's are.
int CollectFile(lua_State* L)
{
    auto* handle = static_cast<FILE**>(lua_touserdata(L, 1));
    if (!handle || lua_objlen(L, 1) < sizeof(FILE*) || !*handle)
        return 0;
    if (IsPopenFile(*handle)) {
        FILE* file = *handle;
        *handle = nullptr;
        DropPopen(file);
        return 0;
    }
    lua_settop(L, 1);
    lua_getfenv(L, 1);
    lua_getfield(L, -1, "__close");
    // A collection cannot report to the script: a close that is not there, or fails, leaves the file as it is.
    if (lua_isfunction(L, -1) && lua_tocfunction(L, -1) != &CloseFile) {
        lua_pushvalue(L, 1);
        lua_pcall(L, 1, 0, 0);
    }
    return 0;
}

} // namespace

int OsExecute(lua_State* L)
{
    const char* command = luaL_optstring(L, 1, nullptr);
    if (!command) {
        lua_pushinteger(L, ::access(core::kShell, X_OK) == 0 ? 1 : 0);
        return 1;
    }
    lua_pushinteger(L, RunCommand(command));
    return 1;
}

void EndOpenCommands()
{
    // All are asked first and then waited for together: the game ends within one kill time, not one for each. The
    // files stay open (a script's file may still be read to its end); their commands have ended, and what the files
    // are closed with later waits for nothing.
    auto& commands = Commands();
    for (auto& [file, command] : commands)
        command->AskToEnd();
    const long long deadline = core::MonotonicNanoseconds() + core::CommandKillMilliseconds() * 1000000LL;
    for (auto& [file, command] : commands)
        command->EndBy(deadline);
    core::EndAbandonedCommands();
}

void InstallPopen(lua_State* L)
{
    lua_getglobal(L, "io");
    // The files' close and collection, in the metatable all files share, and io.close, in the io library's
    // environment (which io.close() reads for the default output).
    lua_getfield(L, -1, "close");
    lua_pushcfunction(L, &CloseFile);
    lua_getfenv(L, -2);
    lua_setfenv(L, -2);
    lua_setfield(L, -3, "close");
    lua_pop(L, 1);
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_pushcfunction(L, &CloseFile);
    lua_setfield(L, -2, "close");
    lua_pushcfunction(L, &CollectFile);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);
    // io.popen's files take its environment, as Lua's own do.
    lua_pushcfunction(L, &IoPopen);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &CloseFile);
    lua_setfield(L, -2, "__close");
    lua_setfenv(L, -2);
    lua_setfield(L, -2, "popen");
    lua_pop(L, 1);
}

} // namespace kx::lua
