#pragma once
// The binding layer's host: one Lua state, the registries of the classes and free functions declared
// to it, the arena holding every declaration object, the temporaries made while converting arguments,
// and the error report. A process-wide stack of hosts tells bound code which host called it.

#include "script/bind/Declarations.h"
#include "script/bind/TimeHook.h"
#include "script/bind/TypeKey.h"

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <new>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kxbind {

namespace i {

// A script function running, as the stack tells it (CHost::NoteEmptyLookup).
struct Activation {
    int frame = -1;               // its index in its thread's call stack (lua_Debug::i_ci)
    const char* source = nullptr; // with lineDefined, its function
    int lineDefined = 0;
    int line = 0; // the line it had reached
};
// A look-up that found nothing, and the activations running when it was made.
struct EmptyLookup {
    std::string text;
    lua_State* state = nullptr;
    int depth = 0;
    // Its own activation first, then those that called it, as far as a helper of a helper.
    Activation chain[4];
};

} // namespace i

class CHost {
public:
    static constexpr int kHostStackDepth = 32;
    static constexpr uint32_t kArenaChunkSize = 32768;
    static constexpr uint32_t kArenaChunkHeader = 16;
    static constexpr uint32_t kArenaCapacity = kArenaChunkSize - kArenaChunkHeader;
    static constexpr size_t kMaxPathComponent = 255;

    // A new state over the process-wide Lua pool, with the panic handler and the built-ins.
    CHost();
    // Attaches to a state made elsewhere: no pool, no panic handler; the built-ins are registered.
    explicit CHost(lua_State* L);
    virtual ~CHost();
    CHost(const CHost&) = delete;
    CHost& operator=(const CHost&) = delete;

    // Reports a binding error. The base host raises it as a Lua error (through the guard of the C
    // function that is running); hosts that show errors instead return normally.
    virtual void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A report of a mistake that a script may make again and again at one place with other details each time (a
    // name it invents, read in a loop): key names the mistake and its place, text makes the report. The base host
    // reports each one; a host that logs its reports writes the first of each key and only counts the others,
    // without making their text.
    virtual void ErrorOncePerKey(const std::string& key, std::string (*text)(void*), void* context);

    lua_State* GetLuaState() const { return m_state; }

    // Frees a host, or, while its state runs (a script of its own may drop the last value that holds it), marks
    // it to be freed when the outermost run ends.
    static void Destroy(CHost* host);
    // For owners that may drop a host from inside one of its own runs.
    struct Deleter {
        void operator()(CHost* host) const { Destroy(host); }
    };
    // Held around each run of the host's state. A run is the engine's call, even from inside a bound call (a
    // handler that a bound call sets off): its reports name their own place, never the line of that bound call.
    class RunScope {
    public:
        explicit RunScope(CHost& host) : m_host(host), m_calling(std::exchange(s_calling, nullptr)) { ++host.m_runs; }
        ~RunScope()
        {
            s_calling = m_calling;
            // A bound call whose call back into the scripts the game's close cut off returns into no more script.
            StopIfClosing(m_calling);
            if (--m_host.m_runs == 0 && m_host.m_freeWhenDone)
                delete &m_host;
        }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        CHost& m_host;
        lua_State* m_calling;
    };

    // One call from the engine into the scripts, its report included. The first error of it is the mistake the
    // author is shown; what follows from it in the same call (a nil left by a failed binding call, code that relied
    // on it) goes to the log only. Calls nested in a running one belong to it.
    class CallEpisode {
    public:
        CallEpisode()
        {
            if (s_episodes++ == 0) {
                s_episodeReported = false;
                s_emptyLookup = {};
            }
        }
        ~CallEpisode() { --s_episodes; }
        CallEpisode(const CallEpisode&) = delete;
        CallEpisode& operator=(const CallEpisode&) = delete;
    };
    // True for the first report of the running call, and for any report made outside a call.
    static bool TakeFirstReport()
    {
        if (s_episodes == 0)
            return true;
        return !std::exchange(s_episodeReported, true);
    }

    // The Lua thread of the bound call that runs now, held by the guard of every C function Lua calls: bound code
    // that reports a mistake finds the script line that called it there (null outside a bound call, and in the
    // engine's calls into Lua that it sets off).
    class CallingState {
    public:
        explicit CallingState(lua_State* L) : m_previous(std::exchange(s_calling, L)) {}
        ~CallingState() { s_calling = m_previous; }
        CallingState(const CallingState&) = delete;
        CallingState& operator=(const CallingState&) = delete;

    private:
        lua_State* m_previous;
    };
    static lua_State* GetCallingState() { return s_calling; }
    // The last look-up of the running call that found nothing (a widget id, say), kept with the script function
    // activations that were running when it was made, so that a report about a nil can name its likely origin;
    // forgotten when a new call starts, and kept only when made from inside a bound call (GetCallingState).
    static void NoteEmptyLookup(std::string text);
    // That look-up's text when it is the likely origin of a nil met now by the innermost script function running on
    // L; else empty. Likely means: that activation made the look-up itself, at or before the line it has reached,
    // or a function it called on the very line that meets the nil made it (a helper "Find(window, id).Show()"). The
    // nil of a failed look-up is used by the function that asked, nearly always; a look-up made by another function
    // (a probe such as "is this window the showcase?") says nothing of a nil met later elsewhere, and is not named.
    // An activation is told apart by its Lua thread, its depth in that thread's calls and its function, read from the
    // stack where the look-up and the report are made, with no hook: cheap, and a second call of the same function
    // at the same depth in the same engine call is taken for the first one.
    static const std::string& EmptyLookupFor(lua_State* L);

    // False (and nothing stored) when the stack is full; the matching PopHost still balances it.
    static bool PushHost(CHost* host);
    static void PopHost();
    // Read on every bound call: kept inline.
    static CHost* GetCurrentHost() { return s_current; }
    static int GetHostDepth();
    // The host that bound code should report to: the current one, else the one owning the state.
    static CHost& ForState(lua_State* L) { return s_current ? *s_current : OwnerOf(L); }

    void BeginDeclaration();
    void EndDeclaration();
    static CHost* GetDeclarationHost();

    // Storage in the current declaration host's arena, 16-byte aligned; null above kArenaCapacity.
    static void* AllocateInHostArena(uint32_t size);
    template <typename T, typename... Args>
    static T* Make(Args&&... args)
    {
        void* place = AllocateInHostArena(sizeof(T));
        return place ? new (place) T(std::forward<Args>(args)...) : nullptr;
    }

    static i::NamespaceDeclaration* CreateNamespaceDeclaration(const char* name);
    void RegisterNamespace(i::NamespaceDeclaration* declaration);
    void RegisterGenericClass(i::GenericClass* cls);
    void RegisterGenericFunction(i::GenericFunction* function);
    void RegisterGenericConstant(i::GenericConstant* constant);

    i::GenericClass* FindGenericClassByTypeName(const std::string& typeName) const;
    i::GenericClass* FindGenericClass(i::TypeKey key) const;
    i::GenericClass* FindGenericClassByName(const std::string& fullName) const;
    const std::vector<i::GenericFunction*>* FindFunctions(const std::string& fullName) const;

    bool IsLuaValueDefined(const char* path);
    bool IsLuaValueDefined(const std::string& path) { return IsLuaValueDefined(path.c_str()); }

    template <typename T>
    void AddTemporary(T* object)
    {
        m_temporaries.push_back({object, [](void* p) { delete static_cast<T*>(p); }});
    }
    void AddTemporaryRaw(void* object, void (*deleter)(void*)) { m_temporaries.push_back({object, deleter}); }
    size_t GetTemporariesLevel() const { return m_temporaries.size(); }
    void ReleaseTemporaries(size_t level)
    {
        if (m_temporaries.size() > level)
            ReleaseTemporariesSlow(level);
    }

private:
    static CHost& OwnerOf(lua_State* L);
    // The top of the host stack.
    static inline CHost* s_current = nullptr;
    static inline int s_episodes = 0;
    static inline bool s_episodeReported = false;
    static inline i::EmptyLookup s_emptyLookup;
    static inline lua_State* s_calling = nullptr;

    void ReleaseTemporariesSlow(size_t level);
    void RegisterBuiltins();
    static int RegisterBuiltinsBody(lua_State* L);
    // Walks (creating) the tables of a dotted path; the leaf runs with the parent table on top.
    bool PublishStep(const char* path, void (*leaf)(CHost&, const char*, void*), void* context);
    static void PublishClassLeaf(CHost& host, const char* shortName, void* item);
    static void PublishFunctionLeaf(CHost& host, const char* shortName, void* item);
    static void PublishConstantLeaf(CHost& host, const char* shortName, void* item);

    std::map<std::string, i::GenericClass*> m_classesByType;
    std::unordered_map<std::type_index, i::GenericClass*> m_classesByKey;
    std::map<std::string, i::GenericClass*> m_classesByName;
    std::map<std::string, std::vector<i::GenericFunction*>> m_functionsByName;
    std::vector<i::TemporaryObject> m_temporaries;
    std::vector<i::DeclaratedClass*> m_published; // classes and overloads, destroyed with the host
    lua_State* m_state = nullptr;
    void* m_arena = nullptr;
    int m_runs = 0;
    bool m_freeWhenDone = false;
};

namespace i {

// Releases the temporaries made during one call.
class TemporariesScope {
public:
    explicit TemporariesScope(CHost& host) : m_host(host), m_level(host.GetTemporariesLevel()) {}
    ~TemporariesScope() { m_host.ReleaseTemporaries(m_level); }
    TemporariesScope(const TemporariesScope&) = delete;
    TemporariesScope& operator=(const TemporariesScope&) = delete;

private:
    CHost& m_host;
    size_t m_level;
};

// Registration helpers used by the host's constructors.
void RegisterBuiltinFunctions(lua_State* L);
int PanicHandler(lua_State* L);

} // namespace i
} // namespace kxbind
