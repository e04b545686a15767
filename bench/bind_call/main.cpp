// A method with one integer argument called from Lua through the binding, on an object Lua owns and on a live
// object the engine holds (checked on every call), against the same work through a plain lua_CFunction, in one
// run, beside two floors: of any checked call (a plain function that checks its arguments as a binding must) and
// of obj.Add(i) (the plain function read through an __index that does nothing else); then making and freeing live
// objects against plain ones of the same size. Prints the times and ratios.

#include "bench/common/RoundTimes.h"
#include "core/lifetime/LiveObject.h"
#include "script/bind/Bind.h"
#include "script/bind/LuaPool.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// The least a call checked as a binding must check it can cost with Lua 5.1's C interface: its record read from an
// upvalue, the argument count and type checked (a numeric string is no number), the number converted, the result
// pushed. Five calls into Lua against the plain function's two.
int CheckedAdd(lua_State* L)
{
    auto* counter = *static_cast<Counter**>(lua_touserdata(L, lua_upvalueindex(1)));
    if (lua_gettop(L) != 1 || lua_type(L, 1) != LUA_TNUMBER)
        return luaL_error(L, "Add takes one number");
    const int result = counter->Add(static_cast<int>(kxbind::i::NumberToInteger(lua_tonumber(L, 1))));
    lua_pushnumber(L, result);
    return 1;
}

// The least any obj.Add(i) can cost with Lua 5.1's C interface: an __index metamethod that does one call (it
// pushes the plain function, bound to no object) before the plain function's own call.
int PushPlainAdd(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// One side of the comparison: a Lua loop of calls, or rounds of making and freeing objects, and its time in each
// round.
struct Side {
    const char* label;
    const char* code;
    size_t base; // the side it is compared with
    const char* heading = nullptr;
    double (*make)(int) = nullptr;
    kx::bench::CRoundTimes times = {};

    // The best round, scaled to all the rounds' work, against base's, and the median of the rounds' own ratios.
    void Print(const Side& base, int perRound) const
    {
        const double best = times.Best();
        std::printf("%-27s %.3f s  (%.1f ns each)", (std::string(label) + ":").c_str(), best * times.Rounds(),
                    best * 1e9 / perRound);
        if (&base != this)
            std::printf("  ratio %.2f  (median %.2f)", best / base.times.Best(), times.MedianRatioTo(base.times));
        std::printf("\n");
    }
};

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
    const int calls = argc > 1 ? std::atoi(argv[1]) : 40000000;
    kxbind::SetLuaPoolSize(64u * 1024 * 1024);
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
    *static_cast<Counter**>(lua_newuserdata(L, sizeof(Counter*))) = &g_plainCounter;
    lua_pushcclosure(L, &CheckedAdd, 1);
    lua_setglobal(L, "CheckedAdd");
    lua_newuserdata(L, sizeof(void*));
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &PlainAdd);
    lua_pushcclosure(L, &PushPlainAdd, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "plainIndexed");

    // Short rounds, every side once a round and a different side first each time, each side keeping its best
    // round: the host's other work comes in spells that slow every call by half for a second or more, and a round
    // (a few milliseconds a side) lets every side meet the same spells. The median of the rounds' ratios is
    // printed beside.
    constexpr size_t kPlain = 0, kPlainObject = 7;
    std::vector<Side> sides = {
        {"plain lua_CFunction", "local n = ... local f = PlainAdd for i = 1, n do f(i) end", kPlain},
        {"floor, a checked call", "local n = ... local f = CheckedAdd for i = 1, n do f(i) end", kPlain},
        {"floor, a one-call __index", "local n = ... local c = plainIndexed for i = 1, n do c.Add(i) end", kPlain},
        {"binding, obj.Add(i)", "local n = ... local c = bench.Counter() for i = 1, n do c.Add(i) end", kPlain},
        {"binding, cached obj.Add", "local n = ... local add = bench.Counter().Add for i = 1, n do add(i) end", kPlain},
        {"binding, obj.Add(i)", "local n = ... local c = bench.EngineCounter() for i = 1, n do c.Add(i) end", kPlain,
         "engine-held live object:"},
        {"binding, cached obj.Add", "local n = ... local add = bench.EngineCounter().Add for i = 1, n do add(i) end",
         kPlain},
        {"plain object", nullptr, kPlainObject,
         "objects made and freed in batches of 1000:", &MakeAndFree<PlainCounter>},
        {"live object", nullptr, kPlainObject, nullptr, &MakeAndFree<LiveCounter>},
    };
    constexpr int kRounds = 160;
    const int perRound = std::max(1, calls / kRounds / 1000) * 1000;
    for (int round = 0; round < kRounds; ++round)
        for (size_t k = 0; k < sides.size(); ++k) {
            Side& side = sides[(k + round) % sides.size()];
            side.times.Add(side.code ? Time(host, side.code, perRound) : side.make(perRound));
        }

    std::printf("%d calls or objects a side, in %d rounds: each side's best round, scaled to all of them (the "
                "median ratio of the rounds)\n",
                perRound * kRounds, kRounds);
    for (const Side& side : sides) {
        if (side.heading)
            std::printf("%s\n", side.heading);
        side.Print(sides[side.base], perRound);
    }
    lua_close(L);
    return 0;
}
