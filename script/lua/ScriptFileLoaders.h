#pragma once
// The scripts' own ways to files on the engine's file layer instead of the C library's fopen, which waits for ever on
// a named pipe put in a file's place (and holds the game with it): dofile, loadfile and require's search of
// package.path read a script as the game's other scripts are read (CScriptFiles: the game folder or "game.pack", the
// language's own variant, a path written with "\"), and io.open, io.lines, io.input and io.output open a file one way:
// Lua 5.1's modes as the C library here takes them ("x" among them), a file made owner-only (0600), and only a regular
// file (core/files/FileFunctions.h). What scripts get back is what Lua 5.1 gives; a path that names a named pipe, a
// device or a socket fails at once as a missing file does, with what it is in the message ("cannot open x.lua: it is
// a named pipe, not a file").
// Every chunk that comes from a file or a script's text is loaded as text: Lua 5.1 does not verify bytecode, and a
// crafted binary chunk reads and writes any memory, so one that starts with Lua's signature ("\27") is refused with
// "binary chunks are not loaded: <chunk>" on every road (load, loadstring, loadfile, dofile, require, the engine's own
// script runs).

#include <lua.hpp>

namespace kx::lua {

// In a state whose base, package and io libraries are open.
void InstallFileLoaders(lua_State* L);

// As lua_load, but a binary chunk is refused: its message on the stack and LUA_ERRSYNTAX, nothing read past its
// first piece.
int LoadTextChunk(lua_State* L, lua_Reader reader, void* data, const char* name);

// As luaL_loadbuffer, a binary chunk refused as LoadTextChunk refuses it.
int LoadTextBuffer(lua_State* L, const char* bytes, size_t size, const char* name);

} // namespace kx::lua
