#include "script/bind/ProtectedLua.h"

#include "core/diag/Logger.h"
#include "core/time/FrameTiming.h"
#include "core/time/ScriptTimeLimit.h"
#include "script/bind/ClassArgs.h"
#include "script/bind/EntryPointCall.h"
#include "script/bind/Host.h"
#include "script/bind/LoanFrames.h"
#include "script/bind/LuaPool.h"
#include "script/bind/ReportText.h"
#include "script/bind/Trampoline.h"

#include <cstring>
#include <exception>
#include <set>
#include <string_view>

namespace kxbind {

namespace {

// Room a state needs to go on after running out: enough for a frame of handlers, not a level load.
constexpr size_t kRoomToGoOn = 256 * 1024;

bool g_memoryReported = false;
bool g_exhausted = false;
LuaExhaustedHandler g_exhaustedHandler = nullptr;
void* g_exhaustedContext = nullptr;

// Text copies made inside protected frames: nothing may throw there.
void SetText(std::string* to, const char* text, size_t length) noexcept
{
    if (!to)
        return;
    try {
        to->assign(text, length);
    } catch (...) {
        to->clear();
    }
}

// A number as the reports give it: Lua's own form, and "nan" for every NaN (the sign printf gives one says nothing).
void SetNumberText(std::string* to, lua_Number n) noexcept
{
    char number[32];
    const int length =
        n != n ? std::snprintf(number, sizeof number, "nan") : std::snprintf(number, sizeof number, LUA_NUMBER_FMT, n);
    SetText(to, number, size_t(length));
}

void SetErrorText(lua_State* L, int index, std::string* to) noexcept
{
    size_t length = 0;
    if (lua_type(L, index) == LUA_TSTRING) {
        const char* text = lua_tolstring(L, index, &length);
        SetText(to, text, length);
    }
}

// (t, k) -> t[k], with its metamethods.
int IndexBody(lua_State* L)
{
    lua_gettable(L, 1);
    return 1;
}

// Leaves the result of a protected call (one value, or nil after a failure whose text goes to failure) as the
// value at index t, with nothing above it; running out of memory is raised on.
void TakeProtectedResult(lua_State* L, int status, int t, std::string* failure)
{
    if (status == LUA_ERRMEM)
        lua_error(L);
    if (status != 0) {
        SetErrorText(L, -1, failure);
        if (failure && failure->empty())
            SetText(failure, "(an error that is not text)", 27);
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_replace(L, t);
    lua_settop(L, t);
}

// With t at -2 and k at -1, leaves t[k] in their place. Tables are read raw, following __index tables as Lua
// does, so nothing runs for a name that is simply absent; an __index function is called in a nested protected
// call, and so is the look-up in any value that is not a table.
void ReadStep(lua_State* L, std::string* failure)
{
    const int t = lua_gettop(L) - 1;
    const int k = t + 1;
    lua_pushvalue(L, t); // the table read now
    // As many steps as Lua itself follows before it gives up on a chain of __index tables.
    for (int step = 0; step < 100 && lua_istable(L, -1); ++step) {
        lua_pushvalue(L, k);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            TakeProtectedResult(L, 0, t, failure);
            return;
        }
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) {
            lua_pushnil(L);
            TakeProtectedResult(L, 0, t, failure);
            return;
        }
        lua_pushliteral(L, "__index");
        lua_rawget(L, -2); // table, metatable, __index
        lua_remove(L, -2);
        if (lua_isnil(L, -1)) {
            TakeProtectedResult(L, 0, t, failure);
            return;
        }
        if (lua_isfunction(L, -1)) {
            lua_insert(L, -2); // __index, table
            lua_pushvalue(L, k);
            TakeProtectedResult(L, lua_pcall(L, 2, 1, 0), t, failure);
            return;
        }
        lua_remove(L, -2); // the __index value is read next
    }
    // A userdata (its __index runs in C), another value, or a chain too long.
    lua_pushcfunction(L, &IndexBody);
    lua_insert(L, -2);
    lua_pushvalue(L, k);
    TakeProtectedResult(L, lua_pcall(L, 2, 1, 0), t, failure);
}

// Pushes the value at a dotted path and returns true; false with nothing pushed when it or an intermediate
// table is missing. Runs inside a protected frame.
bool PushPath(lua_State* L, const char* path, std::string* failure)
{
    if (!path)
        return false;
    const int top = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    for (;;) {
        const char* dot = std::strchr(path, '.');
        const size_t length = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
        if (length > CHost::kMaxPathComponent)
            break;
        lua_pushlstring(L, path, length);
        ReadStep(L, failure);
        if (!dot) {
            if (lua_isnil(L, -1))
                break;
            return true;
        }
        const int type = lua_type(L, -1);
        if (type != LUA_TTABLE && type != LUA_TUSERDATA)
            break;
        path = dot + 1;
    }
    lua_settop(L, top);
    return false;
}

// Said once for each text: a strict-globals guard would say the same every frame.
void LogLookupFailure(const char* path, const std::string& failure)
{
    static std::set<std::string> said;
    constexpr size_t kMaxRemembered = 256;
    if (failure.empty() || said.count(failure) || said.size() >= kMaxRemembered)
        return;
    said.insert(failure);
    KX_LOG("lua", kx::diag::LogWarning, "looking up '%s' raised: %s; taken as not defined", path ? path : "",
           failure.c_str());
}

struct CallFrame {
    CHost* host;
    const LuaCall* call;
    LuaOutcome outcome;
    std::string* message;
    std::string* lookupFailure;
    const char** errorType;
};

void CatchNative(std::string* message) noexcept
{
    try {
        throw;
    } catch (const i::CallAborted&) {
        SetText(message, "", 0); // the host's report already ran
    } catch (const std::exception& e) {
        SetText(message, e.what(), std::strlen(e.what()));
    } catch (...) {
        SetText(message, "C++ exception of unknown type", 29);
    }
}

// The arguments, each one value (nil where a push gave none). A push the pool had to lend to fails as a whole.
LuaOutcome GuardedPush(lua_State* L, CallFrame& f) noexcept
{
    const int expected = lua_gettop(L) + f.call->arguments;
    {
        const kxbind::CNoJumpFrame frame;
        try {
            f.call->push(L, *f.host, f.call->pushContext);
        } catch (...) {
            CatchNative(f.message);
            return LuaOutcome::NativeError;
        }
        if (frame.Lent())
            return LuaOutcome::NoMemory;
    }
    if (lua_gettop(L) > expected)
        return LuaOutcome::NativeError;
    lua_settop(L, expected);
    return LuaOutcome::Done;
}

LuaOutcome GuardedTake(lua_State* L, CallFrame& f, int index) noexcept
{
    const kxbind::CNoJumpFrame frame;
    LuaOutcome outcome;
    try {
        outcome = f.call->take(L, *f.host, index, f.call->takeContext) ? LuaOutcome::Done : LuaOutcome::BadResult;
        if (outcome == LuaOutcome::BadResult) {
            *f.errorType = lua_typename(L, lua_type(L, index));
            // A number refused for its value (past an int's range, NaN) is named by it.
            if (lua_type(L, index) == LUA_TNUMBER)
                SetNumberText(f.message, lua_tonumber(L, index));
        }
    } catch (...) {
        CatchNative(f.message);
        outcome = LuaOutcome::NativeError;
    }
    return frame.Lent() ? LuaOutcome::NoMemory : outcome;
}

int CallStage(lua_State* L)
{
    auto* f = static_cast<CallFrame*>(lua_touserdata(L, 1));
    const LuaCall& call = *f->call;
    if (!lua_checkstack(L, call.arguments + 8)) {
        f->outcome = LuaOutcome::TooDeep;
        return 0;
    }
    if (!PushPath(L, call.name, f->lookupFailure)) {
        f->outcome = LuaOutcome::Missing;
        return 0;
    }
    if (call.push) {
        f->outcome = GuardedPush(L, *f);
        if (f->outcome != LuaOutcome::Done)
            return 0;
    }
    if (!CHost::PushHost(f->host)) {
        CHost::PopHost();
        f->outcome = LuaOutcome::TooDeep;
        return 0;
    }
    int status = 0;
    {
        // Nothing below jumps: lua_pcall returns whatever happens.
        const kx::core::CFrameTiming::Scope timing(kx::core::CFrameTiming::Scripts);
        const int function = lua_gettop(L) - call.arguments;
        lua_pushcfunction(L, &AddTraceback);
        lua_insert(L, function);
        status = lua_pcall(L, call.arguments, call.results, function);
        lua_remove(L, function);
    }
    CHost::PopHost();
    if (status != 0) {
        if (status == LUA_ERRMEM)
            f->outcome = LuaOutcome::NoMemory;
        else
            f->outcome = kx::core::CScriptTimeLimit::IsStopRequested() ? LuaOutcome::Stopped : LuaOutcome::ScriptError;
        *f->errorType = lua_typename(L, lua_type(L, -1));
        if (lua_type(L, -1) == LUA_TNUMBER)
            lua_tostring(L, -1); // converted here, inside the frame
        SetErrorText(L, -1, f->message);
        return 0;
    }
    f->outcome = call.results > 0 && call.take ? GuardedTake(L, *f, lua_gettop(L)) : LuaOutcome::Done;
    return 0;
}

struct TypeFrame {
    const char* path;
    int type;
    std::string* failure;
};

int TypeStage(lua_State* L)
{
    auto* f = static_cast<TypeFrame*>(lua_touserdata(L, 1));
    if (PushPath(L, f->path, f->failure))
        f->type = lua_type(L, -1);
    return 0;
}

// The names of the globals that hold tables, into the vector the light user data points to.
int TableNamesStage(lua_State* L)
{
    auto* names = static_cast<std::vector<std::string>*>(lua_touserdata(L, 1));
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TTABLE) {
            size_t size = 0;
            const char* name = lua_tolstring(L, -2, &size);
            try {
                names->emplace_back(name, size);
            } catch (...) {
                // No room for one more name: the list stays as it is.
            }
        }
        lua_pop(L, 1);
    }
    return 0;
}

int CollectBody(lua_State* L)
{
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

// Without a pool of our own the system allocator decides: taken as room.
bool PoolHasRoom(lua_State* L, size_t bytes)
{
    void* ud = nullptr;
    if (lua_getallocf(L, &ud) != &kxbind::CLuaPool::LuaAlloc || !ud)
        return true;
    return static_cast<kxbind::CLuaPool*>(ud)->LargestFreePayload() >= bytes;
}

// (value) -> its __tostring text; raises when it has none or it gives no text.
int CallToString(lua_State* L)
{
    if (!luaL_callmeta(L, 1, "__tostring") || lua_type(L, -1) != LUA_TSTRING)
        return luaL_error(L, "no text");
    return 1;
}

// Replaces the error value at 1, which is not a string, by a text for the report: the value's own __tostring text,
// a number as Lua writes it, anything else named by its type, nil and the booleans by their value. Lua gives such a
// value no position, and the report would have no place to name: the innermost script line is put before it, as
// Lua puts it before a text.
void DescribeErrorValue(lua_State* L)
{
    const int type = lua_type(L, 1);
    lua_pushcfunction(L, &CallToString);
    lua_pushvalue(L, 1);
    if (type == LUA_TNUMBER) {
        lua_pop(L, 2);
        lua_pushvalue(L, 1);
        lua_tostring(L, -1);
    } else if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        if (type == LUA_TNIL || type == LUA_TBOOLEAN)
            lua_pushfstring(L, "(error object is %s)",
                            type == LUA_TNIL      ? "nil"
                            : lua_toboolean(L, 1) ? "true"
                                                  : "false");
        else
            lua_pushfstring(L, "(error object is a %s value)", lua_typename(L, type));
    }
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level)
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0) {
            const std::string_view name = i::ScriptSourceName(ar);
            lua_pushlstring(L, name.data(), name.size());
            lua_pushfstring(L, ":%d: ", ar.currentline);
            lua_pushvalue(L, -3);
            lua_concat(L, 3);
            lua_remove(L, -2);
            break;
        }
    lua_replace(L, 1);
}

// The length of the position ("name:12: ") that starts message when the same position follows it at once, else 0.
// Lua 5.1's coroutine.wrap puts the position of the line that resumed a thread before a text error of the thread,
// which starts with the position of the line that raised it: a one-line script that starts a thread and fails in it
// would name its line twice.
size_t RepeatedPositionLength(std::string_view message)
{
    // The first ": " after ":<digits>" ends the position (a chunk's name may hold ": " itself).
    for (size_t colon = message.find(": "); colon != std::string_view::npos; colon = message.find(": ", colon + 1)) {
        size_t digits = colon;
        while (digits > 0 && message[digits - 1] >= '0' && message[digits - 1] <= '9')
            --digits;
        if (digits == colon || digits < 2 || message[digits - 1] != ':')
            continue;
        const std::string_view position = message.substr(0, colon + 2);
        return message.substr(position.size()).starts_with(position) ? position.size() : 0;
    }
    return 0;
}

// The error text at 1 with its position said once.
void DropRepeatedPosition(lua_State* L)
{
    size_t length = 0;
    const char* text = lua_tolstring(L, 1, &length);
    size_t skipped = 0;
    while (const size_t repeated = RepeatedPositionLength(std::string_view(text + skipped, length - skipped)))
        skipped += repeated;
    if (skipped == 0)
        return;
    lua_pushlstring(L, text + skipped, length - skipped);
    lua_replace(L, 1);
}

} // namespace

int AddTraceback(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        DescribeErrorValue(L);
    else
        DropRepeatedPosition(L);
    // Enough frames to see which handler led to the fault; the full stack is rarely what the author needs.
    constexpr int kFrames = 6;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    lua_pushvalue(L, 1);
    luaL_addvalue(&b);
    // Lua's "attempt to index ... a nil value" says nothing of where the nil came from. A look-up that found
    // nothing (a widget id, say) in the function that meets the nil is its likely origin, and is named; the stack
    // that tells which function that is exists only here, before the error unwinds it. Only an index: a call,
    // arithmetic or a concatenation on nil is not a use of an object that a look-up gives.
    const char* message = lua_tostring(L, 1);
    if (std::strstr(message, "attempt to index") && std::strstr(message, "a nil value")) {
        const std::string& origin = CHost::EmptyLookupFor(L);
        if (!origin.empty()) {
            luaL_addstring(&b, "\nThe nil may come from: ");
            luaL_addlstring(&b, origin.data(), origin.size());
            luaL_addstring(&b, ".");
        }
    }
    lua_Debug ar;
    int shown = 0;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "Snl", &ar) || ar.currentline <= 0)
            continue; // C functions and the engine's own frames have no line to show
        if (shown == 0)
            luaL_addstring(&b, "\nstack traceback:");
        if (shown++ == kFrames) {
            luaL_addstring(&b, "\n\t...");
            break;
        }
        const std::string_view name = i::ScriptSourceName(ar);
        luaL_addstring(&b, "\n\t");
        luaL_addlstring(&b, name.data(), name.size());
        lua_pushfstring(L, ":%d: in %s%s%s", ar.currentline, ar.name ? "function '" : "",
                        ar.name ? ar.name : (*ar.what == 'm' ? "the main chunk" : "a function"), ar.name ? "'" : "");
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    return 1;
}

namespace {

// A protected body's run, armed for the one lua_cpcall that enters it. Its address is the call's token: the light
// userdata the entry finds must be the innermost run armed, not yet entered, or nothing is read through it.
struct ProtectedRun {
    lua_CFunction body;
    void* context;
    ProtectedRun* outer;
    bool entered = false;
};
ProtectedRun* g_armed = nullptr;

// The one C function every protected body is entered through. Lua shows it on the stack below the scripts the body
// runs, and its own value is a script's to call once it holds it: called so (any arguments, any time, a token seen
// before), it refuses, and no body ever reads a pointer that a script passed.
int EnterProtected(lua_State* L)
{
    ProtectedRun* run = g_armed;
    if (!run || run->entered || lua_type(L, 1) != LUA_TLIGHTUSERDATA || lua_touserdata(L, 1) != run)
        return luaL_error(L, "this function runs only the engine's own calls");
    run->entered = true;
    // The body reads its context where lua_cpcall puts it.
    lua_pushlightuserdata(L, run->context);
    lua_replace(L, 1);
    return run->body(L);
}

// body in a protected frame; the engine's entry into the state for the bound calls' count.
int CallProtected(lua_State* L, lua_CFunction body, void* context)
{
    const i::CEngineEntry entry;
    const kxbind::CJumpsAllowed jumps;
    ProtectedRun run{body, context, g_armed};
    g_armed = &run;
    const int status = lua_cpcall(L, &EnterProtected, &run);
    g_armed = run.outer;
    return status;
}

} // namespace

int RunProtected(lua_State* L, lua_CFunction body, void* context, std::string* message)
{
    if (!L)
        return LUA_ERRRUN;
    const int top = lua_gettop(L);
    const int status = CallProtected(L, body, context);
    if (status != 0)
        SetErrorText(L, -1, message);
    lua_settop(L, top);
    return status;
}

LuaCallResult RunProtectedCall(CHost& host, const LuaCall& call)
{
    LuaCallResult result;
    lua_State* L = host.GetLuaState();
    if (!L)
        return result;
    if (kx::core::CScriptTimeLimit::IsStopRequested()) {
        result.outcome = LuaOutcome::Stopped;
        return result;
    }
    // Every call of the engine into a state comes here or through CLua::Run: the host outlives the call even when
    // the call drops the last value that holds it, and the call's time is measured.
    const CHost::RunScope running(host);
    const CEntryPointCall entryPoint(host, call.name);
    if (entryPoint.IsSkipped()) {
        result.outcome = LuaOutcome::Skipped;
        return result;
    }
    const kx::core::CScriptTimeLimit::Call timed;
    std::string lookupFailure;
    CallFrame frame{&host, &call, LuaOutcome::NoState, &result.message, &lookupFailure, &result.errorType};
    const int top = lua_gettop(L);
    const int status = CallProtected(L, &CallStage, &frame);
    if (status != 0) {
        // Raised outside the handler itself: a full pool while looking up or pushing.
        frame.outcome = status == LUA_ERRMEM ? LuaOutcome::NoMemory : LuaOutcome::ScriptError;
        SetErrorText(L, -1, &result.message);
    }
    lua_settop(L, top);
    result.outcome = frame.outcome;
    LogLookupFailure(call.name, lookupFailure);
    return result;
}

int LuaValueTypeAt(CHost& host, const char* path)
{
    lua_State* L = host.GetLuaState();
    if (!L || !path)
        return LUA_TNIL;
    std::string failure;
    TypeFrame frame{path, LUA_TNIL, &failure};
    const int status = RunProtected(L, &TypeStage, &frame);
    LogLookupFailure(path, failure);
    if (status == LUA_ERRMEM)
        NoteOutOfMemory(host);
    return status == 0 ? frame.type : LUA_TNIL;
}

std::vector<std::string> GlobalTableNames(CHost& host)
{
    std::vector<std::string> names;
    RunProtected(host.GetLuaState(), &TableNamesStage, &names);
    return names;
}

bool HasLuaRoom(lua_State* L, size_t bytes)
{
    if (!L)
        return false;
    if (PoolHasRoom(L, bytes))
        return true;
    RunProtected(L, &CollectBody, nullptr);
    return PoolHasRoom(L, bytes);
}

void SetLuaExhaustedHandler(LuaExhaustedHandler handler, void* context)
{
    g_exhaustedHandler = handler;
    g_exhaustedContext = context;
}

void ForgetOutOfMemoryReports()
{
    g_memoryReported = false;
    g_exhausted = false;
}

void NoteOutOfMemory(CHost& host)
{
    lua_State* L = host.GetLuaState();
    const bool room = L && HasLuaRoom(L, kRoomToGoOn);
    const bool firstReport = !g_memoryReported;
    g_memoryReported = true;
    const bool exhaustedNow = !room && !g_exhausted;
    if (exhaustedNow) {
        g_exhausted = true;
        KX_LOG("lua", kx::diag::LogError, "the scripts' memory stays full after a collection: the game saves and ends");
    }
    // A player told at an earlier fault that the game goes on hears that it ends now.
    if (firstReport || exhaustedNow) {
        void* ud = nullptr;
        const bool pooled = L && lua_getallocf(L, &ud) == &kxbind::CLuaPool::LuaAlloc && ud;
        const unsigned megabytes = pooled ? static_cast<kxbind::CLuaPool*>(ud)->GetLength() >> 20 : 0;
        host.Error("not enough memory: the scripts filled their memory (%u MB)%s", megabytes,
                   room ? "; what they held was freed and the game goes on" : "; the game saves and ends");
    }
    if (exhaustedNow && g_exhaustedHandler)
        g_exhaustedHandler(g_exhaustedContext);
}

} // namespace kxbind
