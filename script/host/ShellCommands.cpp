#include "script/host/ShellCommands.h"

#include "core/ShellCommand.h"
#include "core/StopRequest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdio_ext.h>
#include <string_view>
#include <unistd.h>

namespace kx::lua {

namespace {

// A command of a file that io.popen gave and that is not closed yet, with the place in its Lua file that holds the
// stream: the file is collected only through ClosePopen, which takes the command out first.
struct OpenCommand {
    std::unique_ptr<core::CShellCommand> command;
    FILE** handle = nullptr;
};

// Never destroyed: a process that ends with one left (a state never closed) must not wait for it at its exit.
std::map<FILE*, OpenCommand>& Commands()
{
    static auto* commands = new std::map<FILE*, OpenCommand>;
    return *commands;
}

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

// The file of a new command's pipe, or null with error set. The handle is the Lua file's that will hold it.
FILE* StartPopen(const char* command, const char* mode, FILE** handle, int& error)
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
        Commands().emplace(file, OpenCommand{std::move(shell), handle});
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
    return node.empty() ? -1 : node.mapped().command->Wait();
}

int IoPopen(lua_State* L)
{
    const char* command = luaL_checkstring(L, 1);
    const char* mode = luaL_optstring(L, 2, "r");
    // Made before the command starts, as Lua's own does: a failure to make it must not leave a command running. Made
    // here, it takes this function's environment, whose __close is ClosePopen.
    FILE** file = static_cast<FILE**>(lua_newuserdata(L, sizeof(FILE*)));
    *file = nullptr;
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_setmetatable(L, -2);
    int error = 0;
    *file = StartPopen(command, mode, file, error);
    if (*file)
        return 1;
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", command, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

// Called by Lua's io library for a file of IoPopen (its close, io.close, its collection).
int ClosePopen(lua_State* L)
{
    FILE** file = static_cast<FILE**>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
    FILE* open = *file;
    *file = nullptr;
    const int status = open ? FinishPopen(open) : -1;
    const int error = errno;
    if (status != -1) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushnil(L);
    lua_pushstring(L, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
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
    auto& commands = Commands();
    if (commands.empty())
        return;
    // All are asked first and then waited for together: the game ends within one kill time, not one for each.
    for (auto& [file, open] : commands)
        open.command->AskToEnd();
    const long long deadline = core::MonotonicNanoseconds() + core::CommandKillMilliseconds() * 1000000LL;
    for (auto& [file, open] : commands) {
        // What waits in the stream is not written: its command is ending, and the write could wait for good.
        ::__fpurge(file);
        std::fclose(file);
        *open.handle = nullptr;
        open.command->EndBy(deadline);
    }
    commands.clear();
}

void InstallPopen(lua_State* L)
{
    lua_getglobal(L, "io");
    lua_pushcfunction(L, &IoPopen);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &ClosePopen);
    lua_setfield(L, -2, "__close");
    lua_setfenv(L, -2);
    lua_setfield(L, -2, "popen");
    lua_pop(L, 1);
}

} // namespace kx::lua
