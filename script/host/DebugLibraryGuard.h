#pragma once
// The debug library as game scripts get it: everything a script may use to look at its own code stays, but nothing
// that reaches into the engine's own values. A C function's upvalues and stack slots are typed values its C code
// trusts (a class record, the object a method is bound to); a bound object's environment is what keeps the object
// it refers into alive; an engine object's metatable on a foreign userdata would make its bytes an object header;
// and the registry holds the engine's own state. Those calls raise a script error with the script's line instead.

#include <lua.hpp>

namespace kxbind {

// Replaces the debug library's functions that could reach those values; after the libraries open.
void GuardDebugLibrary(lua_State* L);

} // namespace kxbind
