// A method with one integer argument called from Lua through the binding, on an object Lua owns and on a live
// object the engine holds (checked on every call), against the same work through a plain lua_CFunction, in one
// run, beside the floor of obj.Add(i) (the plain function read through an __index that does nothing else); then
// making and freeing live objects against plain ones of the same size. Prints the times and ratios.

#include "core/lifetime/LiveObject.h"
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

// An engine object scripts hold without owning it.
struct LiveCounter : kx::misc::CLiveObject {
    long long total = 0;
    int Add(int v)
    {
        total += v;
        return static_cast<int>(total & 0xFFFF);
    }
};

LiveCounter g_engineCounter;
LiveCounter* EngineCounter() { return &g_engineCounter; }

// The same fields without the live base.
struct PlainCounter {
    long long total = 0;
};

// Keeps the compiler from dropping or merging the allocations.
template <typename T>
void Escape(T* p)
{
    asm volatile("" : : "g"(p) : "memory");
}

// Seconds for rounds of making a batch of objects then freeing them, as a window's widgets are.
template <typename T>
double MakeAndFree(int objects)
{
    constexpr int kBatch = 1000;
    T* batch[kBatch];
    const auto start = std::chrono::steady_clock::now();
    for (int done = 0; done < objects; done += kBatch) {
        for (T*& p : batch) {
            p = new T();
            Escape(p);
        }
        for (T* p : batch)
            delete p;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int PlainAdd(lua_State* L)
{
    g_plainCounter.total += lua_tointeger(L, 1);
    lua_pushinteger(L, static_cast<lua_Integer>(g_plainCounter.total & 0xFFFF));
    return 1;
}

// The least any obj.Add(i) can cost with Lua 5.1's C interface: an __index metamethod that does one call (it
// pushes the plain function, bound to no object) before the plain function's own call.
int PushPlainAdd(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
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
    ClassDeclaration<LiveCounter> liveCounter("LiveCounter");
    liveCounter.Method("Add", &LiveCounter::Add);
    ns->AddClass(counter).AddClass(liveCounter).AddFunction(DeclareFunction("EngineCounter", &EngineCounter));
    host.RegisterNamespace(ns);
    host.EndDeclaration();
    lua_register(L, "PlainAdd", &PlainAdd);
    lua_newuserdata(L, sizeof(void*));
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &PlainAdd);
    lua_pushcclosure(L, &PushPlainAdd, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "plainIndexed");

    // The best of nine interleaved runs of each, so a busy machine disturbs the ratio less: a spell in which the
    // host's other work slowed every call by half lasted through five.
    double plain = 1e9, indexFloor = 1e9, bound = 1e9, cached = 1e9, live = 1e9, liveCached = 1e9, plainMade = 1e9,
           liveMade = 1e9;
    for (int round = 0; round < 9; ++round) {
        live = std::min(
            live, Time(host, "local n = ... local c = bench.EngineCounter() for i = 1, n do c.Add(i) end", calls));
        liveCached = std::min(liveCached, Time(host,
                                               "local n = ... local add = bench.EngineCounter().Add "
                                               "for i = 1, n do add(i) end",
                                               calls));
        plainMade = std::min(plainMade, MakeAndFree<PlainCounter>(calls));
        liveMade = std::min(liveMade, MakeAndFree<LiveCounter>(calls));
        plain = std::min(plain, Time(host, "local n = ... local f = PlainAdd for i = 1, n do f(i) end", calls));
        indexFloor = std::min(indexFloor,
                              Time(host, "local n = ... local c = plainIndexed for i = 1, n do c.Add(i) end", calls));
        bound =
            std::min(bound, Time(host, "local n = ... local c = bench.Counter() for i = 1, n do c.Add(i) end", calls));
        cached = std::min(cached, Time(host,
                                       "local n = ... local c = bench.Counter() local add = c.Add "
                                       "for i = 1, n do add(i) end",
                                       calls));
    }
    std::printf("%d calls\nplain lua_CFunction:        %.3f s\n", calls, plain);
    std::printf("floor, a one-call __index:  %.3f s  ratio %.2f\n", indexFloor, indexFloor / plain);
    std::printf("binding, obj.Add(i):        %.3f s  ratio %.2f\n", bound, bound / plain);
    std::printf("binding, cached obj.Add:    %.3f s  ratio %.2f\n", cached, cached / plain);
    std::printf("engine-held live object:\n");
    std::printf("binding, obj.Add(i):        %.3f s  ratio %.2f\n", live, live / plain);
    std::printf("binding, cached obj.Add:    %.3f s  ratio %.2f\n", liveCached, liveCached / plain);
    std::printf("%d objects made and freed in batches of 1000:\nplain object:               %.3f s  (%.1f ns each)\n",
                calls, plainMade, plainMade * 1e9 / calls);
    std::printf("live object:                %.3f s  (%.1f ns each)  ratio %.2f\n", liveMade, liveMade * 1e9 / calls,
                liveMade / plainMade);
    lua_close(L);
    return 0;
}
