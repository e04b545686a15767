#pragma once
// The scripts' os.execute. The C library's system() ignores SIGINT and SIGQUIT in the game while the command runs,
// so a request to end the game went unheard until the command ended. Here the command runs in a process group of its
// own, with the game's signals as they are, and a request to end the game ends the command too
// (core/StopRequest.h). What scripts get back is what Lua 5.1's os.execute gives: system()'s status.

#include <lua.hpp>

namespace kx::lua {

// os.execute([command]): without a command, whether a shell is there (1 or 0); else the command's wait status, -1
// when it could not be started.
int OsExecute(lua_State* L);

} // namespace kx::lua
