#pragma once
// The scripts' os.exit([status]). Lua's own ends the process on the spot: no quest.OnClose, no options or saves
// written, the commands of io.popen files left running. The engine's hands the request to the game that installed an
// exit handler: the game ends in its orderly way and the process then ends with the status. Without a handler (no
// game runs the script) the call is refused with a script error, and nothing ends.
//
// An exit is final: once the game is closing, no code of the call that was running goes on. The stop error that ends
// it is not caught by the script's pcall, xpcall or coroutine.resume (each raises it again, an xpcall's handler not
// called), the thread that called stops at its next instruction, and so does the thread of each bound call whose call
// back into the scripts the stop cut off: the engine swallowing the error there does not let its caller go on.

#include <lua.hpp>

#include <string>

namespace kx::lua {

// Called with the status (as the process will end with it: its low eight bits) and the script line of the call (a
// quest file's script by its file, its thing and its own line). True when the game has been asked to end: the
// calling script stops there; false when the game was closing already (os.exit inside quest.OnClose): the status is
// noted and the close goes on.
using ExitHandler = bool (*)(void* context, int status, const std::string& where);
void SetExitHandler(ExitHandler handler, void* context);

// os.exit([status]): a number, 0 without one, as Lua 5.1 takes it.
int OsExit(lua_State* L);

// os.exit, and the base library's pcall and xpcall and coroutine.resume in forms that let a stop of the game through,
// in a state whose base library is open.
void InstallExit(lua_State* L);

} // namespace kx::lua
