/*
 * Builds a script host around a Lua state and publishes the declared classes, functions and
 * constants as dotted paths in its globals. Between BeginDeclaration and EndDeclaration, records
 * can be placed in the host's arena. Namespace declarations collect them and prefix their names,
 * and RegisterNamespace then walks each name table by table and runs a leaf that stores the item.
 * Classes and functions stay in m_published until the host dies, while constants are destroyed
 * once their value is in Lua. A separate process-wide stack tracks the current host, and the
 * address of that stack is the registry key under which a state finds its owner.
 */
#include "script/bind/Host.h"

#include "core/diag/Logger.h"
#include "core/diag/ScriptPlace.h"
#include "script/bind/EntryPointCall.h"
#include "script/bind/GenericClass.h"
#include "script/bind/LuaPool.h"
#include "script/bind/Overloads.h"
#include "script/bind/ProtectedLua.h"
#include "script/bind/ReportText.h"
#include "script/bind/TimeHook.h"
#include "script/bind/Trampoline.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace kxbind {

namespace {
// The array's address also serves as the registry key written by RegisterBuiltinsBody and read by
// OwnerOf, so it must stay the same object for both.
CHost* g_hostStack[CHost::kHostStackDepth];
int g_hostTop = -1;
int g_hostOverflow = 0; // pushes refused while the stack was full, popped first
// Set only between BeginDeclaration and EndDeclaration; AllocateInHostArena gives out nothing
// while it is null.
CHost* g_declarationHost = nullptr;

// Puts the Lua stack back however publication ends (a report may throw).
struct StackRestore {
    lua_State* L;
    int top;
    explicit StackRestore(lua_State* state) : L(state), top(lua_gettop(state)) {}
    ~StackRestore() { lua_settop(L, top); }
};

// Runs a cleanup however the scope ends.
template <typename F>
struct ScopeExit {
    F f;
    // The destructor is noexcept by default, so a cleanup that throws would end the process.
    ~ScopeExit() { f(); }
};
template <typename F>
ScopeExit(F) -> ScopeExit<F>;

// Header at the start of each arena block. freeBytes counts down from kArenaCapacity, and the next
// free place is found from it, measured back from the chunk's end.
struct ArenaChunk {
    ArenaChunk* next;
    uint32_t freeBytes;
};
// A larger header would run into the space that the first record of a chunk takes.
static_assert(sizeof(ArenaChunk) <= CHost::kArenaChunkHeader);

// The level of the script function at level or the first one above it (C functions, a bound call or a message
// handler, have no line), its information in ar; -1 when there is none.
int ScriptLevel(lua_State* L, int level, lua_Debug& ar)
{
    for (; lua_getstack(L, level, &ar); ++level)
        if (lua_getinfo(L, "Sl", &ar) && ar.currentline > 0)
            return level;
    return -1;
}
} // namespace

// Keeps the text together with the chain of script functions active in the calling state,
// innermost first, so that EmptyLookupFor can later judge whether a fault belongs to it. Nothing
// is noted outside an episode or without a calling state. With no script function on the stack,
// the earlier note stays.
void CHost::NoteEmptyLookup(std::string text)
{
    lua_State* L = s_calling;
    if (s_episodes == 0 || !L)
        return;
    i::EmptyLookup lookup;
    lookup.text = std::move(text);
    lookup.state = L;
    lua_Debug ar;
    for (int level = ScriptLevel(L, 0, ar); level >= 0 && lookup.depth < int(std::size(lookup.chain));
         level = ScriptLevel(L, level + 1, ar))
        lookup.chain[lookup.depth++] = {ar.i_ci, ar.source, ar.linedefined, ar.currentline};
    if (lookup.depth > 0)
        s_emptyLookup = std::move(lookup);
}

// Matches the innermost script function running now against the noted chain. The reference
// returned points at the shared note or at a static empty string, so a later note changes what it
// shows.
const std::string& CHost::EmptyLookupFor(lua_State* L)
{
    static const std::string none;
    const i::EmptyLookup& lookup = s_emptyLookup;
    lua_Debug ar;
    if (lookup.text.empty() || !L || L != lookup.state || ScriptLevel(L, 0, ar) < 0)
        return none;
    for (int k = 0; k < lookup.depth; ++k) {
        const i::Activation& a = lookup.chain[k];
        // A frame slot is reused by later calls, so the source and the line of definition must
        // agree as well.
        if (a.frame != ar.i_ci || a.source != ar.source || a.lineDefined != ar.linedefined)
            continue;
        const bool likely = k == 0 ? ar.currentline >= a.line : ar.currentline == a.line;
        return likely ? lookup.text : none;
    }
    return none;
}

// The first host creates the process pool that later ones share. When the state can't be made,
// m_state stays null and the Register functions return without publishing.
CHost::CHost()
{
    auto& pool = kxbind::ProcessPool();
    if (!pool.IsCreated())
        kxbind::InitPool(kxbind::GetLuaPoolSize());
    m_state = lua_newstate(&kxbind::CLuaPool::LuaAlloc, &pool);
    if (!m_state) {
        KX_LOG("lua", kx::diag::LogError, "can't create a Lua state: the Lua pool has no room");
        return;
    }
    lua_atpanic(m_state, &i::PanicHandler);
    WatchScriptTime(m_state);
    RegisterBuiltins();
    // The layers below the scripts name the script line of a fault they report (a sound past the limit).
    kx::diag::SetScriptPlaceSource(&i::CallingLocation);
}

// Takes a state made elsewhere and leaves its panic handler as it was.
CHost::CHost(lua_State* L) : m_state(L)
{
    WatchScriptTime(m_state);
    RegisterBuiltins();
    kx::diag::SetScriptPlaceSource(&i::CallingLocation);
}

// A host with runs in progress is only marked, because deleting it would take the records away
// from under the script still using them.
void CHost::Destroy(CHost* host)
{
    if (!host)
        return;
    if (host->m_runs > 0)
        host->m_freeWhenDone = true;
    else
        delete host;
}

// Order matters: records are destroyed by explicit destructor calls that free no memory, so this
// must come before the arena chunks are released.
CHost::~CHost()
{
    ForgetEntryPoints(*this);
    for (i::DeclaratedClass* item : m_published)
        item->~DeclaratedClass();
    m_published.clear();
    ReleaseTemporaries(0);
    for (auto* chunk = static_cast<ArenaChunk*>(m_arena); chunk;) {
        // Read before the chunk is freed, since the link lies inside it.
        ArenaChunk* next = chunk->next;
        ::operator delete (chunk, std::align_val_t{16});
        chunk = next;
    }
    m_arena = nullptr;
    m_classesByType.clear();
    m_classesByKey.clear();
    m_classesByName.clear();
    m_functionsByName.clear();
    // Otherwise the arena allocator could still reach the dead host.
    if (g_declarationHost == this)
        g_declarationHost = nullptr;
}

void CHost::RegisterBuiltins()
{
    if (!m_state)
        return;
    // Protected: a state made while the pool is nearly full must not end the process.
    std::string failure;
    if (RunProtected(m_state, &RegisterBuiltinsBody, this, &failure) != 0)
        KX_LOG("lua", kx::diag::LogError, "can't register the built-in functions: %s", failure.c_str());
}

// Runs under RunProtected, with the host as a light userdata at index 1. The registry entry comes
// first, so OwnerOf already works while the built-in functions are registered.
int CHost::RegisterBuiltinsBody(lua_State* L)
{
    void* host = lua_touserdata(L, 1);
    lua_pushlightuserdata(L, &g_hostStack);
    lua_pushlightuserdata(L, host);
    lua_rawset(L, LUA_REGISTRYINDEX);
    i::RegisterBuiltinFunctions(L);
    return 0;
}

// Never returns normally: the text, cut to the buffer's size and given the script place, leaves as
// a LuaError.
void CHost::Error(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    i::AddPlace(s_calling, text, sizeof text);
    throw i::LuaError(text);
}

void CHost::ErrorOncePerKey(const std::string& key, std::string (*text)(void*), void* context)
{
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    Error("%s", text(context).c_str());
}

// Once one push is refused, later ones are refused too until the count is back at zero, so refused
// pushes are the newest. A refused push still needs its PopHost: after two refusals, two pops only
// bring the count to 0 and the third removes a real entry. The current host stays unchanged on
// refusal.
bool CHost::PushHost(CHost* host)
{
    if (g_hostOverflow > 0 || g_hostTop + 1 >= kHostStackDepth) {
        ++g_hostOverflow;
        KX_LOG("lua", kx::diag::LogError, "host stack overflow: more than %d nested hosts", kHostStackDepth);
        return false;
    }
    g_hostStack[++g_hostTop] = host;
    s_current = host;
    return true;
}

void CHost::PopHost()
{
    if (g_hostOverflow > 0)
        --g_hostOverflow;
    else if (g_hostTop >= 0)
        --g_hostTop;
    s_current = g_hostTop >= 0 ? g_hostStack[g_hostTop] : nullptr;
}

// Leaves the stack as it found it. A state that no host registered yields nil, hence a null
// pointer, and throws.
CHost& CHost::OwnerOf(lua_State* L)
{
    lua_pushlightuserdata(L, &g_hostStack);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* owner = static_cast<CHost*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (!owner)
        throw i::LuaError("no binding host for this Lua state");
    return *owner;
}

// Counts only the hosts really on the stack, without the refused pushes.
int CHost::GetHostDepth() { return g_hostTop + 1; }

// Pairs don't nest: EndDeclaration clears the declaration host instead of bringing back an earlier
// one.
void CHost::BeginDeclaration()
{
    g_declarationHost = this;
    PushHost(this);
}

void CHost::EndDeclaration()
{
    PopHost();
    g_declarationHost = nullptr;
}

CHost* CHost::GetDeclarationHost() { return g_declarationHost; }

// First fit over the host's chunks, with a new chunk linked at the end when none has room. Blocks
// are never given back singly; their memory goes with the host. Returns null outside a declaration
// or for a size above one chunk's capacity.
void* CHost::AllocateInHostArena(uint32_t size)
{
    CHost* host = g_declarationHost;
    if (!host || size > kArenaCapacity)
        return nullptr;
    // Rounds up to a multiple of 16, so 20 becomes 32 and the next block stays aligned.
    size = (size + 15u) & ~15u;
    auto** link = reinterpret_cast<ArenaChunk**>(&host->m_arena);
    while (*link && (*link)->freeBytes < size)
        link = &(*link)->next;
    if (!*link) {
        auto* chunk = static_cast<ArenaChunk*>(::operator new (kArenaChunkSize, std::align_val_t{16}));
        chunk->next = nullptr;
        chunk->freeBytes = kArenaCapacity;
        *link = chunk;
    }
    ArenaChunk* chunk = *link;
    // Blocks are handed out from the front: with freeBytes still at kArenaCapacity, the place is
    // kArenaChunkSize - kArenaCapacity bytes in.
    void* place = reinterpret_cast<unsigned char*>(chunk) + kArenaChunkSize - chunk->freeBytes;
    chunk->freeBytes -= size;
    return place;
}

i::NamespaceDeclaration* CHost::CreateNamespaceDeclaration(const char* name)
{
    return Make<i::NamespaceDeclaration>(name);
}

// Consumes the declaration, which must not be used afterwards. Classes go first, then functions,
// then constants.
void CHost::RegisterNamespace(i::NamespaceDeclaration* declaration)
{
    if (!declaration)
        return;
    // The cleanup destroys only constants that were never handed on. If the second of three
    // throws, the count is already 2, and just the third is left to destroy.
    size_t constantsDone = 0;
    // A report that throws still leaves every record destroyed once.
    ScopeExit cleanup{[&] {
        const auto& constants = declaration->Constants();
        for (size_t k = constantsDone; k < constants.size(); ++k)
            constants[k]->~GenericConstant();
        declaration->~NamespaceDeclaration();
    }};
    for (i::GenericClass* cls : declaration->Classes())
        RegisterGenericClass(cls);
    for (i::GenericFunction* function : declaration->Functions())
        RegisterGenericFunction(function);
    for (i::GenericConstant* constant : declaration->Constants()) {
        ++constantsDone; // destroyed by the call below, whatever happens there
        RegisterGenericConstant(constant);
    }
}

// Expects the table to publish into on top of the stack and leaves it there. For "a.b.C" it steps
// into a, then b, and calls the leaf with "C" while b is on top.
bool CHost::PublishStep(const char* path, void (*leaf)(CHost&, const char*, void*), void* context)
{
    lua_State* L = m_state;
    const char* dot = std::strchr(path, '.');
    const size_t length = dot ? static_cast<size_t>(dot - path) : std::strlen(path);
    if (length > kMaxPathComponent) {
        Error("can't publish '%.64s...': a name part is longer than %zu characters", path, kMaxPathComponent);
        return false;
    }
    if (!dot) {
        leaf(*this, path, context);
        return true;
    }
    lua_pushlstring(L, path, length);
    lua_gettable(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
    } else if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        Error("can't publish '%s': '%.*s' is not a table", path, static_cast<int>(length), path);
        return false;
    }
    // The child table is stored in its parent only after the deeper steps return, so if a report
    // throws, tables newly made on this path are never attached.
    const bool done = PublishStep(dot + 1, leaf, context);
    lua_pushlstring(L, path, length);
    // Moves the key below the child table, the order lua_settable takes; the parent is then at -3.
    lua_insert(L, -2);
    lua_settable(L, -3);
    return done;
}

// The class enters the three lookup maps before its ancestry is computed, so it can already be
// found by type name, key or full name at that point.
void CHost::PublishClassLeaf(CHost& host, const char* shortName, void* item)
{
    auto* cls = static_cast<i::GenericClass*>(item);
    host.m_classesByType[cls->GetTypeKey().Name()] = cls;
    host.m_classesByKey[cls->GetTypeKey().Index()] = cls;
    host.m_classesByName[std::string(cls->GetFullName().View())] = cls;
    cls->ComputeAncestry(host);
    cls->PublishClassTable(host.m_state, host);
}

void CHost::PublishFunctionLeaf(CHost& host, const char* shortName, void* item)
{
    auto* function = static_cast<i::GenericFunction*>(item);
    lua_State* L = host.m_state;
    const std::string fullName(function->GetFullName().View());
    auto& overloads = host.m_functionsByName[fullName];
    // Registering the same signature again (a binder run twice) replaces the overload instead of
    // making every later call ambiguous.
    const i::SmallString signature = function->GetSignature(host);
    bool replaced = false;
    for (auto& existing : overloads)
        if (existing->GetSignature(host) == signature) {
            // The replaced record is still listed in m_published, so it lives until the host is
            // destroyed.
            existing = function;
            replaced = true;
            break;
        }
    if (!replaced)
        overloads.push_back(function);
    // The closure carries the full name, not a record, so overloads sharing a name are published
    // as equivalent closures, each replacing the one before.
    lua_pushlstring(L, fullName.data(), fullName.size());
    lua_pushcclosure(L, &i::Trampoline<i::LuaGlobalFunctionDispatcher>, 1);
    lua_setfield(L, -2, shortName);
}

// The pushed value must not depend on the record, which RegisterGenericConstant destroys right
// after this.
void CHost::PublishConstantLeaf(CHost& host, const char* shortName, void* item)
{
    auto* constant = static_cast<i::GenericConstant*>(item);
    lua_State* L = host.m_state;
    lua_pushstring(L, shortName);
    constant->Push(L);
    lua_rawset(L, -3);
}

void CHost::RegisterGenericClass(i::GenericClass* cls)
{
    if (!cls || !m_state)
        return;
    // Listed before publication, so the host's destructor still destroys the record when a report
    // throws halfway.
    m_published.push_back(cls);
    StackRestore restore(m_state);
    lua_pushvalue(m_state, LUA_GLOBALSINDEX);
    PublishStep(cls->GetFullName().c_str(), &PublishClassLeaf, cls);
}

void CHost::RegisterGenericFunction(i::GenericFunction* function)
{
    if (!function || !m_state)
        return;
    m_published.push_back(function);
    StackRestore restore(m_state);
    lua_pushvalue(m_state, LUA_GLOBALSINDEX);
    PublishStep(function->GetFullName().c_str(), &PublishFunctionLeaf, function);
}

void CHost::RegisterGenericConstant(i::GenericConstant* constant)
{
    if (!constant || !m_state)
        return;
    // Constants are not kept in m_published; this one call ends the record's life, whether
    // publication succeeds or throws.
    ScopeExit destroy{[constant] { constant->~GenericConstant(); }};
    StackRestore restore(m_state);
    lua_pushvalue(m_state, LUA_GLOBALSINDEX);
    PublishStep(constant->GetFullName().c_str(), &PublishConstantLeaf, constant);
}

i::GenericClass* CHost::FindGenericClassByTypeName(const std::string& typeName) const
{
    auto it = m_classesByType.find(typeName);
    return it == m_classesByType.end() ? nullptr : it->second;
}

i::GenericClass* CHost::FindGenericClass(i::TypeKey key) const
{
    if (!key.IsValid())
        return nullptr;
    auto it = m_classesByKey.find(key.Index());
    return it == m_classesByKey.end() ? nullptr : it->second;
}

i::GenericClass* CHost::FindGenericClassByName(const std::string& fullName) const
{
    auto it = m_classesByName.find(fullName);
    return it == m_classesByName.end() ? nullptr : it->second;
}

// Points into the host's own list, so publishing another overload of that name later changes it.
// Null when the name is unknown.
const std::vector<i::GenericFunction*>* CHost::FindFunctions(const std::string& fullName) const
{
    auto it = m_functionsByName.find(fullName);
    return it == m_functionsByName.end() ? nullptr : &it->second;
}

bool CHost::IsLuaValueDefined(const char* path) { return LuaValueTypeAt(*this, path) != LUA_TNIL; }

// Goes from the newest down to level: with five temporaries and level 3, the fifth goes, then the
// fourth.
void CHost::ReleaseTemporariesSlow(size_t level)
{
    while (m_temporaries.size() > level) {
        // Copied and popped before the deleter runs, so a deleter that itself touches the list
        // can't meet the same entry again.
        i::TemporaryObject t = m_temporaries.back();
        m_temporaries.pop_back();
        t.deleter(t.object);
    }
}

namespace i {

// Only reports; Lua ends the process when a panic function returns.
int PanicHandler(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text ? text : "");
    return 0;
}

NamespaceDeclaration& NamespaceDeclaration::AddClass(GenericClass* item)
{
    if (item) {
        Prefix(*item);
        m_classes.push_back(item);
    }
    return *this;
}

NamespaceDeclaration& NamespaceDeclaration::AddFunction(GenericFunction* item)
{
    if (item) {
        Prefix(*item);
        m_functions.push_back(item);
    }
    return *this;
}

NamespaceDeclaration& NamespaceDeclaration::AddConstant(GenericConstant* item)
{
    if (item) {
        Prefix(*item);
        m_constants.push_back(item);
    }
    return *this;
}

// Takes over the child's items and destroys the child, so it must not be used afterwards. The
// items already carry the child's name and gain this one in front: "Vec" added to "math" is
// "math.Vec", and then "kx.math.Vec" under "kx".
NamespaceDeclaration& NamespaceDeclaration::AddNamespace(NamespaceDeclaration* child)
{
    if (!child)
        return *this;
    for (GenericClass* c : child->m_classes)
        AddClass(c);
    for (GenericFunction* f : child->m_functions)
        AddFunction(f);
    for (GenericConstant* k : child->m_constants)
        AddConstant(k);
    child->~NamespaceDeclaration();
    return *this;
}

// An empty name adds nothing, so items of an unnamed namespace land directly in the globals.
void NamespaceDeclaration::Prefix(DeclaratedClass& item) const
{
    if (!m_name.empty())
        item.SetFullName(m_name + "." + item.GetFullName());
}

} // namespace i
} // namespace kxbind
