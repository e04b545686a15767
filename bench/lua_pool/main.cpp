// The same allocation-heavy Lua script (tables, strings, closures) on the Lua pool and on the system
// allocator, in one run; prints both times and their ratio.

#include "script/bind/LuaPool.h"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const char kScript[] = R"lua(
local rounds = ...
local keep = {}
for r = 1, rounds do
  local t = {}
  for i = 1, 2000 do
    local s = "item" .. i .. ":" .. r
    t[i] = { name = s, value = i * r, tag = s:sub(2, 6) }
    local k = i
    t[i].get = function() return k + r end
  end
  local acc = 0
  for i = 1, #t, 7 do acc = acc + t[i].get() + #t[i].name end
  keep[r % 64] = t
  local parts = {}
  for i = 1, 200 do parts[#parts + 1] = tostring(i * acc % 997) end
  keep[(r + 32) % 64] = table.concat(parts, ",")
end
return #keep
)lua";

void* SystemAlloc(void*, void* p, size_t, size_t n)
{
    if (n == 0) {
        std::free(p);
        return nullptr;
    }
    return std::realloc(p, n);
}

double RunOnce(lua_Alloc alloc, void* ud, int rounds)
{
    lua_State* L = lua_newstate(alloc, ud);
    luaL_openlibs(L);
    const auto start = std::chrono::steady_clock::now();
    if (luaL_loadstring(L, kScript) != 0) {
        std::fprintf(stderr, "load: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    lua_pushinteger(L, rounds);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        std::fprintf(stderr, "run: %s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lua_close(L);
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 120;
    kxbind::CLuaPool pool;
    if (!pool.Init(512u * 1024 * 1024)) {
        std::fprintf(stderr, "can't create the pool\n");
        return 1;
    }
    // Alternate the two allocators and keep the best of three, so a busy machine disturbs the ratio less.
    double onPool = 1e9, onSystem = 1e9;
    for (int i = 0; i < 3; ++i) {
        onPool = std::min(onPool, RunOnce(&kxbind::CLuaPool::LuaAlloc, &pool, rounds));
        onSystem = std::min(onSystem, RunOnce(&SystemAlloc, nullptr, rounds));
    }
    std::printf("pool:   %.3f s\nsystem: %.3f s\nratio pool/system: %.3f\n", onPool, onSystem, onPool / onSystem);
    return 0;
}
