// A method with one integer argument called from Lua through the binding, against the same work
// through a plain lua_CFunction, in one run; prints the times and their ratios.

#include "script/Bind.h"
#include "script/LuaPool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

struct Counter {
    long long total = 0;
    int Add(int v)
    {
        total += v;
        return static_cast<int>(total & 0xFFFF);
    }
};

Counter g_plainCounter;

int PlainAdd(lua_State* L)
{
    g_plainCounter.total += lua_tointeger(L, 1);
    lua_pushinteger(L, static_cast<lua_Integer>(g_plainCounter.total & 0xFFFF));
    return 1;
}

double Time(kxbind::CHost& host, const char* code, int calls)
{
    lua_State* L = host.GetLuaState();
    if (luaL_loadstring(L, code) != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    lua_pushinteger(L, calls);
    kxbind::CHost::PushHost(&host);
    const auto start = std::chrono::steady_clock::now();
    const int status = lua_pcall(L, 1, 0, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kxbind::CHost::PopHost();
    if (status != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        std::exit(1);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace kxbind::i;
    const int calls = argc > 1 ? std::atoi(argv[1]) : 10000000;
    kx::lua::SetLuaPoolSize(64u * 1024 * 1024);
    kxbind::CHost host;
    lua_State* L = host.GetLuaState();
    luaL_openlibs(L);

    host.BeginDeclaration();
    NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("bench");
    ClassDeclaration<Counter> counter("Counter");
    counter.Ctor<>().Method("Add", &Counter::Add);
    ns->AddClass(counter);
    host.RegisterNamespace(ns);
    host.EndDeclaration();
    lua_register(L, "PlainAdd", &PlainAdd);

    // The best of five interleaved runs of each, so a busy machine disturbs the ratio less.
    double plain = 1e9, bound = 1e9, cached = 1e9;
    for (int round = 0; round < 5; ++round) {
        plain = std::min(plain, Time(host, "local n = ... local f = PlainAdd for i = 1, n do f(i) end", calls));
        bound =
            std::min(bound, Time(host, "local n = ... local c = bench.Counter() for i = 1, n do c.Add(i) end", calls));
        cached = std::min(cached, Time(host,
                                       "local n = ... local c = bench.Counter() local add = c.Add "
                                       "for i = 1, n do add(i) end",
                                       calls));
    }
    std::printf("%d calls\nplain lua_CFunction:        %.3f s\n", calls, plain);
    std::printf("binding, obj.Add(i):        %.3f s  ratio %.2f\n", bound, bound / plain);
    std::printf("binding, cached obj.Add:    %.3f s  ratio %.2f\n", cached, cached / plain);
    lua_close(L);
    return 0;
}
