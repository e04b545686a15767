#include "script/bind/GenericClass.h"

#include "script/bind/Host.h"
#include "script/bind/MethodReads.h"
#include "script/bind/Overloads.h"
#include "script/bind/ReportText.h"
#include "script/bind/Trampoline.h"

#include <algorithm>
#include <cstring>

namespace kxbind::i {

namespace {
const char* const kOperatorNames[OpCount] = {"__add", "__sub", "__mul", "__div",      "__mod",    "__unm",
                                             "__eq",  "__lt",  "__le",  "__tostring", "__concat", "__call"};
const char kNamespaceTag[] = "__KXBIND_LUANAMESPACEDESCRIPTIONTAG";

bool NameLess(const std::pair<const char*, GenericMethod*>& a, const std::pair<const char*, GenericMethod*>& b)
{
    return std::strcmp(a.first, b.first) < 0;
}

char g_environmentMark;
// Registry keys, none of them ever handed to a script: the table of every object metatable (weak keys: a value's own
// one goes with it) to what it belongs to; each class's metatable and each class's method sites, by class record.
char g_objectMetatablesKey;
char g_classMetatablesKey;
char g_classSitesKey;

// Pushes the registry's table under key, made (with the given mode, or none) when it is missing.
void PushRegistryTable(lua_State* L, char* key, const char* mode)
{
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    if (mode) {
        lua_createtable(L, 0, 1);
        lua_pushstring(L, mode);
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
    }
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

// Whether the value at index is a table that carries the mark (set to true).
static bool HasMark(lua_State* L, int index, char* mark)
{
    if (!lua_istable(L, index))
        return false;
    lua_pushlightuserdata(L, mark);
    lua_rawget(L, index < 0 ? index - 1 : index);
    const bool marked = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return marked;
}

// Object environments (the owner link) carry a private mark; a fresh userdata's environment
// is whatever table the creating function had, which must never be written to.
bool IsObjectEnvironment(lua_State* L, int index) { return HasMark(L, index, &g_environmentMark); }

bool HasObjectEnvironment(lua_State* L, int index)
{
    lua_getfenv(L, index);
    const bool marked = IsObjectEnvironment(L, -1);
    lua_pop(L, 1);
    return marked;
}

void AnchorTopToOwner(lua_State* L, int ownerIndex)
{
    lua_createtable(L, 1, 0);
    lua_pushlightuserdata(L, &g_environmentMark);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pushvalue(L, ownerIndex);
    lua_rawseti(L, -2, 1);
    lua_setfenv(L, -2);
    // What refers into the owner also goes when the engine frees the owner's object, or when the owner's finaliser
    // gives up the object Lua owns (a script may call it by hand): the environment keeps the owner's header.
    if (ObjectHeader* top = ToObjectHeader(L, -1))
        if (const ObjectHeader* owner = ToObjectHeader(L, ownerIndex)) {
            GenericClass::InheritOwner(*top, *owner);
            GenericClass::InheritOwnerValue(*top, *owner);
        }
}

const char* OperatorName(int number) { return number >= 0 && number < OpCount ? kOperatorNames[number] : ""; }

// The registry's table of object metatables tells our userdata apart: no set of every value made, whose table would
// grow with them, and no mark in the metatable, which a script could copy into a table of its own.
ObjectHeader* ToObjectHeader(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) != sizeof(ObjectHeader))
        return nullptr;
    if (!lua_getmetatable(L, index))
        return nullptr;
    lua_pushlightuserdata(L, &g_objectMetatablesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    bool ours = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        ours = lua_type(L, -1) == LUA_TLIGHTUSERDATA;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return ours ? static_cast<ObjectHeader*>(lua_touserdata(L, index)) : nullptr;
}

const void* ObjectMetatableOwner(lua_State* L, int index)
{
    if (!lua_istable(L, index))
        return nullptr;
    const int at = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
    lua_pushlightuserdata(L, &g_objectMetatablesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const void* owner = nullptr;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, at);
        lua_rawget(L, -2);
        owner = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return owner;
}

void RegisterObjectMetatable(lua_State* L, const void* owner)
{
    const int table = lua_gettop(L);
    PushRegistryTable(L, &g_objectMetatablesKey, "k");
    lua_pushvalue(L, table);
    lua_pushlightuserdata(L, const_cast<void*>(owner));
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

GenericClass* ClassConvertAdapter::GetTargetGenericClass(CHost& host)
{
    if (!m_targetClass) {
        m_targetClass = host.FindGenericClass(m_target);
        if (!m_targetClass)
            host.Error("ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for %s!\n",
                       m_target.Name().c_str());
    }
    return m_targetClass;
}

GenericClass::GenericClass(const char* name, lua_CFunction collect, TypeKey key)
    // An empty name publishes the class under its type's name; a null one keeps it out of Lua's tables (a type
    // that only crosses as a value), its type's name still naming it in reports.
    : DeclaratedClass(name ? (*name ? name : key.Name().c_str()) : "", name && *name ? name : key.Name().c_str()),
      m_key(key), m_collect(collect)
{
}

GenericClass::~GenericClass()
{
    for (auto& m : m_methods)
        m.second->~GenericMethod();
    for (auto& o : m_operators)
        o.second->~GenericMethod();
    for (auto* c : m_constructors)
        c->~ConstructorRecord();
    for (auto& m : m_members)
        m.second->~GenericMember();
    for (auto& c : m_constants)
        c.second->~GenericConstant();
    for (auto& a : m_adapters)
        a.second->~ClassConvertAdapter();
}

void GenericClass::GiveUp(lua_State* L, ObjectHeader& h) const
{
    if (!h.owned || !h.object || !m_delete)
        return;
    void* object = h.object;
    h.object = nullptr;
    ReleaseOwned(L, m_delete, object);
}

bool GenericClass::IsOwnFinaliserOf(lua_State* L, int index) const
{
    if (!lua_getmetatable(L, index))
        return false;
    lua_pushliteral(L, "__gc");
    lua_rawget(L, -2);
    const bool own = lua_tocfunction(L, -1) == m_collect;
    lua_pop(L, 2);
    return own;
}

bool GenericClass::AddMethod(const char* name, GenericMethod* method)
{
    if (!method)
        return false;
    m_methods.emplace_back(name, method);
    std::stable_sort(m_methods.begin(), m_methods.end(), NameLess);
    m_methodRecords.clear();
    for (auto& m : m_methods)
        m_methodRecords.push_back(m.second);
    return true;
}

bool GenericClass::AddConstructor(ConstructorRecord* ctor)
{
    if (ctor)
        m_constructors.push_back(ctor);
    return ctor != nullptr;
}

bool GenericClass::AddMember(const char* name, GenericMember* member)
{
    if (member)
        m_members.emplace_back(name, member);
    return member != nullptr;
}

bool GenericClass::AddConstant(const char* name, GenericConstant* constant)
{
    if (constant)
        m_constants.emplace_back(name, constant);
    return constant != nullptr;
}

bool GenericClass::AddOperator(int number, GenericMethod* method)
{
    if (!method)
        return false;
    m_operators.emplace_back(number, method);
    std::stable_sort(m_operators.begin(), m_operators.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_operatorRecords.clear();
    for (auto& o : m_operators)
        m_operatorRecords.push_back(o.second);
    return true;
}

bool GenericClass::AddUpCast(ClassConvertAdapter* adapter)
{
    if (adapter && !m_adapters.count(adapter->GetTargetType()))
        m_adapters.emplace(adapter->GetTargetType(), adapter);
    return true;
}

bool GenericClass::IsKindOf(CHost&, TypeKey key) const { return key == m_key || m_ancestry.count(key) != 0; }

void GenericClass::ComputeAncestry(CHost& host)
{
    m_ancestry.clear();
    for (auto& [target, adapter] : m_adapters)
        m_ancestry[target] = {this};
    for (auto& [target, adapter] : m_adapters) {
        GenericClass* base = adapter->GetTargetGenericClass(host);
        if (!base)
            continue;
        for (auto& [type, chain] : base->m_ancestry) {
            auto it = m_ancestry.find(type);
            if (it == m_ancestry.end() || chain.size() + 1 < it->second.size()) {
                std::vector<GenericClass*> longer = chain;
                longer.push_back(this);
                m_ancestry[type] = std::move(longer);
            }
        }
    }
}

void* GenericClass::UpCastTo(CHost& host, TypeKey target, void* p)
{
    if (target == m_key)
        return p;
    if (!p)
        return nullptr;
    if (auto it = m_ancestry.find(target); it != m_ancestry.end()) {
        const auto& chain = it->second;
        if (chain.size() == 1) {
            auto a = m_adapters.find(target);
            return a == m_adapters.end() ? nullptr : a->second->UpCast(p);
        }
        // Convert to the class that leads to the target, then continue from there.
        GenericClass* next = chain[chain.size() - 2];
        auto a = m_adapters.find(next->m_key);
        if (a == m_adapters.end())
            return nullptr;
        return next->UpCastTo(host, target, a->second->UpCast(p));
    }
    if (GenericClass* derived = host.FindGenericClass(target); derived && derived->IsKindOf(host, m_key)) {
        auto it = derived->m_ancestry.find(m_key);
        if (it == derived->m_ancestry.end())
            return nullptr;
        // The chain runs from the class next to us down to the target: walk it with down-casts.
        TypeKey from = m_key;
        void* q = p;
        for (auto c = it->second.begin(); c != it->second.end(); ++c) {
            auto a = (*c)->m_adapters.find(from);
            if (a == (*c)->m_adapters.end() || !a->second->HasDownCast())
                return nullptr;
            q = a->second->DownCast(q);
            if (!q)
                return nullptr;
            from = (*c)->m_key;
        }
        return q;
    }
    for (auto& [type, adapter] : m_adapters) {
        GenericClass* via = adapter->GetTargetGenericClass(host);
        if (!via)
            continue;
        if (void* q = via->UpCastTo(host, target, adapter->UpCast(p)))
            return q;
    }
    return nullptr;
}

bool GenericClass::CanConstructFrom(CHost& host, lua_State* L, int index) const
{
    for (ConstructorRecord* c : m_constructors)
        if (c->CanConvertFrom(host, L, index))
            return true;
    return false;
}

void* GenericClass::ConstructObjectFrom(CHost& host, lua_State* L, int index)
{
    for (ConstructorRecord* c : m_constructors)
        if (c->CanConvertFrom(host, L, index))
            return c->CreateObject(host, L, index);
    host.Error("GenericClass::ConstructObjectFrom: panic - can't find constructor to impicity create object '%s'",
               GetFullName().c_str());
    return nullptr;
}

ObjectHeader* GenericClass::CreateObjectUserdata(lua_State* L)
{
    auto* h = static_cast<ObjectHeader*>(lua_newuserdata(L, sizeof(ObjectHeader)));
    *h = ObjectHeader{nullptr, this, 1, 0};
    SetObjectMetatable(L);
    return h;
}

void GenericClass::SetObjectMetatable(lua_State* L)
{
    const int top = lua_gettop(L);
    PushMetatable(L);
    lua_setmetatable(L, top);
}

void GenericClass::PushMetatable(lua_State* L)
{
    PushRegistryTable(L, &g_classMetatablesKey, nullptr);
    lua_pushlightuserdata(L, this);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        // Room for twice its keys (__gc, __index, __newindex, the operators): each value's read looks __index up
        // here, and a key that shares a chain with another costs every such read.
        lua_createtable(L, 0, static_cast<int>(2 * (3 + m_operators.size())));
        if (m_collect) {
            lua_pushcfunction(L, m_collect);
            lua_setfield(L, -2, "__gc");
        }
        // __index's upvalues: this metatable, and the memory of the methods last read through it.
        lua_pushvalue(L, -1);
        lua_createtable(L, MethodReads::kSlots, 0);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        new (lua_newuserdata(L, sizeof(MethodReads))) MethodReads{};
        lua_pushcclosure(L, &GenericClass::MetaOperatorIndex, 3);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, &Trampoline<&GenericClass::MetaOperatorNewIndex>);
        lua_setfield(L, -2, "__newindex");
        for (auto& [number, method] : m_operators) {
            lua_pushinteger(L, number);
            lua_pushcclosure(L, &Trampoline<&GenericClass::LuaOperatorCallProxieFunction>, 1);
            lua_setfield(L, -2, OperatorName(number));
        }
        RegisterObjectMetatable(L, this);
        lua_pushlightuserdata(L, this);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
}

int GenericClass::FindOperatorIndex(int number) const
{
    for (size_t i = 0; i < m_operators.size(); ++i)
        if (m_operators[i].first == number)
            return static_cast<int>(i);
    return -1;
}

std::pair<size_t, size_t> GenericClass::FindMethods(const char* name) const
{
    auto lo = std::lower_bound(m_methods.begin(), m_methods.end(),
                               std::pair<const char*, GenericMethod*>(name, nullptr), NameLess);
    auto hi = lo;
    while (hi != m_methods.end() && std::strcmp(hi->first, name) == 0)
        ++hi;
    return {static_cast<size_t>(lo - m_methods.begin()), static_cast<size_t>(hi - m_methods.begin())};
}

void GenericClass::PushConstantsInto(lua_State* L, CHost& host, int tableIndex)
{
    for (auto& [name, constant] : m_constants) {
        lua_pushstring(L, name);
        constant->Push(L);
        lua_rawset(L, tableIndex);
    }
    for (auto& [type, adapter] : m_adapters)
        if (adapter->IsInheritance())
            if (GenericClass* base = adapter->GetTargetGenericClass(host))
                base->PushConstantsInto(L, host, tableIndex);
}

void GenericClass::PublishClassTable(lua_State* L, CHost& host)
{
    if (GetShortName().empty())
        return;
    const int parent = lua_gettop(L);
    lua_getfield(L, parent, GetShortName().c_str());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
    }
    const int table = lua_gettop(L);
    lua_pushstring(L, kNamespaceTag);
    lua_pushstring(L, GetFullName().c_str());
    lua_rawset(L, table);
    if (!lua_getmetatable(L, table))
        lua_newtable(L);
    // Also for a class without constructors, so that calling it says so.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &Trampoline<&ConstructorCallDispatcher>, 1);
    lua_setfield(L, -2, "__call");
    lua_setmetatable(L, table);
    PushConstantsInto(L, host, table);
    lua_setfield(L, parent, GetShortName().c_str());
}

void GenericClass::ReportDestroyed(CHost& host) const
{
    host.Error("%s: the engine object behind this value no longer exists.\n", GetFullName().c_str());
}

void GenericClass::ReportEmpty(CHost& host) const
{
    host.Error("%s: the pointer holds no object.\n", GetFullName().c_str());
}

ObjectHeader GenericClass::ViewThrough(CHost& host, ClassConvertAdapter& adapter, const ObjectHeader& from) const
{
    ObjectHeader through{adapter.UpCast(from.object), adapter.GetTargetGenericClass(host), 0, from.isConst};
    if (!through.cls)
        return through;
    through.serial = through.cls->SerialOf(through.object);
    through.ownerCls = from.ownerCls;
    through.ownerObject = from.ownerObject;
    through.ownerSerial = from.ownerSerial;
    through.ownerValue = from.ownerValue;
    // An object seen through its base is the object itself: what refers into it is checked with the object.
    if (!through.ownerCls && !through.serial)
        InheritOwner(through, from);
    return through;
}

bool GenericClass::FindMethodSite(CHost& host, const char* name, MethodSite& site, int depth)
{
    auto [lo, hi] = FindMethods(name);
    if (lo != hi) {
        site.cls = this;
        site.run = m_methodRecords.data() + lo;
        site.count = hi - lo;
        site.depth = depth;
        return true;
    }
    if (depth >= MethodSite::kMaxPath)
        return false;
    for (auto& [type, adapter] : m_adapters) {
        GenericClass* target = adapter->GetTargetGenericClass(host);
        if (!target)
            continue;
        const bool resolve = site.resolve;
        site.path[depth] = adapter;
        site.resolve = resolve || !adapter->IsInheritance();
        if (target->FindMethodSite(host, name, site, depth + 1))
            return true;
        site.resolve = resolve;
    }
    return false;
}

const MethodSite* GenericClass::SiteFor(lua_State* L, const char* name)
{
    const int top = lua_gettop(L);
    const MethodSite* found = nullptr;
    // The class's own table of sites, in the registry: a script that reads or fills a class's metatable reaches
    // no site, and a site answers only for values of the class it was found for.
    PushRegistryTable(L, &g_classSitesKey, nullptr);
    lua_pushlightuserdata(L, this);
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushlightuserdata(L, this);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    const int sites = lua_gettop(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, sites);
    if (lua_islightuserdata(L, -1)) {
        found = static_cast<const MethodSite*>(lua_touserdata(L, -1));
    } else if (lua_isnil(L, -1)) {
        // The first read of this name on a value of this class: found once, kept for every later read. A name that
        // is no method is kept only when the class answers to it otherwise (a member, a constant): those are as few
        // as the declarations, where the names a script may make up are not, and an unknown name is a mistake that
        // is reported anyway.
        CHost& host = CHost::ForState(L);
        MethodSite site{};
        site.origin = this;
        if (FindMethodSite(host, name, site, 0)) {
            m_sites.push_back(std::make_unique<MethodSite>(site));
            found = m_sites.back().get();
            lua_pushvalue(L, 2);
            lua_pushlightuserdata(L, const_cast<MethodSite*>(found));
            lua_rawset(L, sites);
        } else if (HasMemberOrConstant(host, name)) {
            lua_pushvalue(L, 2);
            lua_pushboolean(L, 0);
            lua_rawset(L, sites);
        }
    }
    lua_settop(L, top);
    return found;
}

int GenericClass::PushMemberOrConstant(lua_State* L, const ObjectHeader& view, const char* name)
{
    for (auto& [memberName, member] : m_members)
        if (std::strcmp(memberName, name) == 0) {
            if (!view.object) {
                ReportEmpty(CHost::ForState(L));
                return 0;
            }
            ObjectHeader h = view;
            const int top = lua_gettop(L);
            const int pushed = member->PerformIndexOperator(L, &h);
            // A member read as a reference lives as long as the object it was read from.
            if (lua_gettop(L) == top + 1)
                if (ObjectHeader* value = ToObjectHeader(L, -1); value && !value->owned)
                    InheritOwner(*value, view);
            return pushed;
        }
    for (auto& [constantName, constant] : m_constants)
        if (std::strcmp(constantName, name) == 0) {
            constant->Push(L);
            return 1;
        }
    CHost& host = CHost::ForState(L);
    for (auto& [type, adapter] : m_adapters) {
        GenericClass* target = adapter->GetTargetGenericClass(host);
        if (!target)
            continue;
        const int pushed = target->PushMemberOrConstant(L, ViewThrough(host, *adapter, view), name);
        if (pushed >= 0)
            return pushed;
    }
    return -1;
}

bool GenericClass::AssignMember(lua_State* L, const ObjectHeader& view, const char* name, int valueIndex)
{
    for (auto& [memberName, member] : m_members)
        if (std::strcmp(memberName, name) == 0) {
            if (!view.object) {
                ReportEmpty(CHost::ForState(L));
                return true;
            }
            ObjectHeader h = view;
            member->PerformNewIndexOperator(L, &h, valueIndex);
            return true;
        }
    CHost& host = CHost::ForState(L);
    for (auto& [type, adapter] : m_adapters) {
        GenericClass* target = adapter->GetTargetGenericClass(host);
        if (!target)
            continue;
        ObjectHeader through{adapter->UpCast(view.object), target, 0, view.isConst};
        if (target->AssignMember(L, through, name, valueIndex))
            return true;
    }
    return false;
}

bool GenericClass::HasMemberOrConstant(CHost& host, const char* name)
{
    const auto named = [name](const auto& entry) { return std::strcmp(entry.first, name) == 0; };
    if (std::ranges::any_of(m_members, named) || std::ranges::any_of(m_constants, named))
        return true;
    for (auto& [type, adapter] : m_adapters)
        if (GenericClass* target = adapter->GetTargetGenericClass(host))
            if (target->HasMemberOrConstant(host, name))
                return true;
    return false;
}

const GenericMember* GenericClass::FindMember(CHost& host, const char* name)
{
    for (auto& [memberName, member] : m_members)
        if (std::strcmp(memberName, name) == 0)
            return member;
    for (auto& [type, adapter] : m_adapters)
        if (GenericClass* target = adapter->GetTargetGenericClass(host))
            if (const GenericMember* member = target->FindMember(host, name))
                return member;
    return nullptr;
}

bool GenericClass::PushMethod(lua_State* L, const char* name)
{
    const MethodSite* site = SiteFor(L, name);
    if (!site)
        return false;
    // The closure keeps the userdata alive and finds its object through the site at each call, so neither a
    // later lookup nor a collection can change what it calls. The header and the site share one upvalue: a call
    // reads one.
    lua_pushvalue(L, 1);
    auto* binding = static_cast<MethodBinding*>(lua_newuserdata(L, sizeof(MethodBinding)));
    *binding = MethodBinding{static_cast<ObjectHeader*>(lua_touserdata(L, 1)), site};
    lua_CFunction body = nullptr;
    if (site->count == 1 && !site->resolve) {
        const GenericMethod& method = *site->run[0];
        if (site->depth == 0)
            body = method.OwnClassBody(GetTypeKey(), m_alive);
        if (!body)
            body = method.DirectBody();
    }
    lua_pushcclosure(L, body ? body : &Trampoline<&LuaMethodCallProxieFunction>, 2);
    return true;
}

int GenericClass::ReadMemberOrConstant(lua_State* L, CHost& host, ObjectHeader& h, const char* key)
{
    const int top = lua_gettop(L);
    // A method of a stale value is still given (its call reports); a member would be read through it.
    if (!h.cls->CheckAlive(host, h))
        return 0;
    const int pushed = h.cls->PushMemberOrConstant(L, h, key);
    if (pushed >= 0) {
        // A member read as a reference into its owner keeps the owner alive through its environment.
        if (lua_gettop(L) == top + 1)
            if (ObjectHeader* member = ToObjectHeader(L, -1); member && !member->owned)
                AnchorTopToOwner(L, 1);
        return lua_gettop(L) - top;
    }
    ReportUnknownSymbol(L, host, *h.cls, key);
    return 0;
}

int GenericClass::MetaOperatorNewIndex(lua_State* L)
{
    CHost& host = CHost::ForState(L);
    ObjectHeader* h = IndexedObject(host, L, "MetaOperatorNewIndex");
    if (!h || !h->cls->CheckAlive(host, *h))
        return 0;
    const char* key = lua_tostring(L, 2);
    const GenericMember* member = h->isConst ? h->cls->FindMember(host, key) : nullptr;
    if (h->isConst && !(member && member->RefusesConstItself())) {
        host.Error("MetaOperatorNewIndex: can't assign a value to a member '%s' of a const object.\n", key);
        return 0;
    }
    if (!h->cls->AssignMember(L, *h, key, 3))
        ReportUnknownSymbol(L, host, *h->cls, key);
    return 0;
}

int GenericClass::LuaOperatorCallProxieFunction(lua_State* L)
{
    CHost& host = CHost::ForState(L);
    const int number = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    const char* name = OperatorName(number);
    ObjectHeader* h = ToObjectHeader(L, 1);
    if (!h || h->cls->FindOperatorIndex(number) < 0) {
        h = lua_gettop(L) >= 2 ? ToObjectHeader(L, 2) : nullptr;
        if (h && h->cls->FindOperatorIndex(number) < 0)
            h = nullptr;
    }
    if (!h) {
        // The metamethod called by hand (it is a plain field of a class's metatable) with values of other kinds.
        host.Error("%s: neither operand is an engine value that has this operator.\n", name);
        return 0;
    }
    if (!h->cls->CheckAlive(host, *h))
        return 0;
    if (number == OpUnm && lua_gettop(L) > 1)
        lua_pop(L, 1); // Lua passes the operand twice
    GenericClass* cls = h->cls;
    const int first = cls->FindOperatorIndex(number);
    size_t count = 0;
    while (first >= 0 && first + count < cls->m_operators.size() && cls->m_operators[first + count].first == number)
        ++count;
    if (count == 0) {
        host.Error("GenericClass::LuaOperatorCallProxieFunction: panic - can't find operator %s for class %s!\n", name,
                   cls->GetFullName().c_str());
        return 0;
    }
    return MethodCallDispatcher(cls, host, L, h, name, cls->m_operatorRecords.data() + first, count);
}

} // namespace kxbind::i
