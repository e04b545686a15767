#pragma once
// The scripts' os.execute and io.popen on the engine's shell commands (core/commands/ShellCommand.h), which a request
// to end the game ends with it: Lua's own are the C library's system() and popen(), whose commands share the game's
// process group, so that nothing could end them without ending the game. What scripts get back is what Lua 5.1 gives.

#include <lua.hpp>

namespace kx::lua {

// os.execute([command]): without a command, whether a shell is there (1 or 0); else the command's wait status as
// system() gives it (127 << 8 when the shell cannot be run), -1 when it could not be started.
int OsExecute(lua_State* L);

// Puts the engine's io.popen(command [, mode]) in the place of Lua's, in a state whose io library is open, with the
// modes glibc's popen() takes. Its files are Lua's own files (io.type, read, lines, write, io.input and io.output take
// them); closing one waits for its command and gives true, as Lua 5.1's does; collecting one unclosed does not wait:
// its command is ended and reaped on the side. A command that cannot be started gives nil, "command: reason" and the
// errno value. The files' close and collection (the metatable every file shares, and io.close) become the engine's:
// io.popen's files are closed by the engine whatever a script made of their environment (debug.setfenv), and Lua's own
// files as their environment says, one without a close function there being the script's error.
void InstallPopen(lua_State* L);

// The game is ending (its close has run): the commands of io.popen files still open, and those of files collected
// unclosed, are ended as a request to end the game ends them (core/commands/ShellCommand.h), so that none holds the
// process and its data folder; the files read to their end. Lua 5.1 would wait for each when its state closes.
void EndOpenCommands();

} // namespace kx::lua
