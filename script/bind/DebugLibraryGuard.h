#pragma once
// The debug library as game scripts get it: everything a script may use to look at its own code stays, but nothing
// that reaches into the engine's own values or those of Lua's libraries. A C function's upvalues, stack slots and
// environment are values its C code trusts (a class record, the object a method is bound to, io's default files); a
// bound object's environment is what keeps the object it refers into alive; the registry holds the engine's own
// state. And a userdata carries only a metatable its kind may carry, as C code reads its bytes by the metatable it
// finds: an engine object its class's, its own or nil; a userdata of Lua's or a library's the one it was made with;
// any other none of those. Anything else raises a script error with the script's line. A frame's function is handed
// out only when it is a Lua function or a library's (debug.getinfo's func): what else runs C on a stack (the
// engine's protected bodies, message handlers, Lua's own functions the engine replaced) stays out of reach.

#include <lua.hpp>

namespace kxbind {

// Replaces the debug library's functions that could reach those values; after the libraries open.
void GuardDebugLibrary(lua_State* L);

} // namespace kxbind
