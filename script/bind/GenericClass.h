#pragma once
// The record of one bound native class in one host: its methods, constructors, members, constants,
// operators and the adapters that convert its objects to other bound classes.

#include "core/lifetime/LiveTable.h"
#include "script/bind/Declarations.h"
#include "script/bind/ObjectHeader.h"
#include "script/bind/TypeKey.h"

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace kxbind {
class CHost;
}

namespace kxbind::i {

class GenericMethod;
class GenericMember;
struct ConstructorRecord;
struct MethodSite;

enum OperatorNumber : int {
    OpAdd,
    OpSub,
    OpMul,
    OpDiv,
    OpMod,
    OpUnm,
    OpEq,
    OpLt,
    OpLe,
    OpToString,
    OpConcat,
    OpCall,
    OpCount
};
const char* OperatorName(int number);

// Adapter: converts objects of the owning class to another bound class.
class ClassConvertAdapter {
public:
    using CastFn = void* (*)(void*);
    ClassConvertAdapter(TypeKey target, CastFn up, CastFn down) : m_target(target), m_up(up), m_down(down) {}
    virtual ~ClassConvertAdapter() = default;

    TypeKey GetTargetType() const { return m_target; }
    GenericClass* GetTargetGenericClass(CHost& host);
    void* UpCast(void* p) const { return m_up && p ? m_up(p) : nullptr; }
    bool HasDownCast() const { return m_down != nullptr; }
    void* DownCast(void* p) const { return m_down && p ? m_down(p) : nullptr; }
    virtual bool IsInheritance() const { return false; }

private:
    TypeKey m_target;
    GenericClass* m_targetClass = nullptr;
    CastFn m_up;
    CastFn m_down;
};

// Up-cast only: objects usable where another class is expected (a smart pointer as its pointee).
class ClassUpCastConvertAdapter : public ClassConvertAdapter {
public:
    ClassUpCastConvertAdapter(TypeKey target, CastFn up) : ClassConvertAdapter(target, up, nullptr) {}
};

// A base class: both directions.
class ClassInheritanceConvertAdapter final : public ClassConvertAdapter {
public:
    ClassInheritanceConvertAdapter(TypeKey target, CastFn up, CastFn down) : ClassConvertAdapter(target, up, down) {}
    bool IsInheritance() const override { return true; }
};

class GenericClass : public DeclaratedClass {
public:
    GenericClass(const char* name, lua_CFunction collect, TypeKey key);
    ~GenericClass() override;

    bool AddMethod(const char* name, GenericMethod* method);
    bool AddConstructor(ConstructorRecord* ctor);
    bool AddMember(const char* name, GenericMember* member);
    bool AddConstant(const char* name, GenericConstant* constant);
    bool AddOperator(int number, GenericMethod* method);
    bool AddUpCast(ClassConvertAdapter* adapter);

    TypeKey GetTypeKey() const { return m_key; }
    // A class derived from the engine's live base, the one kind of class whose objects the engine may free under a
    // script: the base lies at a fixed distance from the object, so the check reads the live table there itself,
    // with no call through the class (every call on an engine-held value checks).
    void SetLiveBase(LivenessFn alive, std::ptrdiff_t offset)
    {
        m_alive = alive;
        m_liveBase = offset;
    }
    // A class of counted holders ("...PtrT"): the engine keeps its own count of the object held, so handing a
    // holder over never takes the holder itself from Lua.
    void SetHolder() { m_holder = true; }
    bool IsHolder() const { return m_holder; }
    // A class of counted objects: a value Lua owns holds one count of its object (taken when the value is made,
    // given back when it is collected), so the engine's counts never free it under the script, and the engine
    // taking it is one more count, never a change of owner.
    using RetainFn = void (*)(void*);
    void SetCounted(RetainFn retain) { m_retain = retain; }
    // How the class gives up what a value of it owns (DeleteObject<T>).
    using DeleteFn = void (*)(void*);
    void SetDeleter(DeleteFn release) { m_delete = release; }
    // Gives up what the value of h (a value of L's state) owns, once: its object is gone for the value from then on,
    // and deleted as ReleaseOwned says.
    void GiveUp(lua_State* L, ObjectHeader& h) const;
    // Whether the value at index has the class's own collection function as its __gc.
    bool IsOwnFinaliserOf(lua_State* L, int index) const;
    bool IsCounted() const { return m_retain != nullptr; }
    // Lua becomes an owner of the object of h (a value the engine handed over to Lua).
    void TakeOwnership(ObjectHeader& h) const
    {
        if (h.owned)
            return;
        h.owned = 1;
        if (m_retain && h.object)
            m_retain(h.object);
    }
    // Whether the object a value was made for still exists: the same serial lives at its address. Objects that
    // Lua owns live as long as their value. A value without an object was collected (a script can call __gc by
    // hand) and has none to call.
    bool IsAlive(const ObjectHeader& h) const
    {
        if (!h.object || !OwnerAlive(h))
            return false;
        return !m_alive || h.owned || (h.serial != 0 && SerialAt(h.object) == h.serial);
    }
    // IsAlive for the value of a kept method, whose closure keeps seenAt: an object of a live class found alive
    // once is looked up again only after some object has left the live table.
    bool IsAliveSince(const ObjectHeader& h, uint64_t& seenAt) const
    {
        if (m_liveBase == kNoLiveBase)
            return IsAlive(h);
        return LiveSince(h, seenAt, [&] { return SerialAt(h.object); });
    }
    // The same with the serial now at the object's address from serialNow (a caller that knows the class).
    template <typename SerialNow>
    static bool LiveSince(const ObjectHeader& h, uint64_t& seenAt, SerialNow serialNow)
    {
        if (!h.object || !OwnerAlive(h))
            return false;
        const uint64_t epoch = kx::misc::g_liveObjects.Epoch();
        if (h.owned || seenAt == epoch) [[likely]]
            return true;
        if (h.serial == 0 || serialNow() != h.serial)
            return false;
        seenAt = epoch;
        return true;
    }
    // Whether the object a value refers into (if any) still exists.
    static bool OwnerAlive(const ObjectHeader& h)
    {
        if (!h.ownerCls && !h.ownerValue) [[likely]]
            return true;
        if (h.ownerValue && !h.ownerValue->object)
            return false;
        return !h.ownerCls || h.ownerCls->SerialAt(h.ownerObject) == h.ownerSerial;
    }
    // A value that refers into the object of from (a reference it handed out, a member, an alias, an iterator)
    // lives only as long as that object, whoever owns it: it takes the check of from's object, or of the object
    // from itself refers into. A value whose class has a check of its own keeps it; the first owner recorded
    // stays.
    static void InheritOwner(ObjectHeader& result, const ObjectHeader& from)
    {
        if (result.ownerCls || (result.cls->m_alive && !result.owned))
            return;
        if (from.cls->m_alive && from.object && from.serial != 0) {
            result.ownerCls = from.cls;
            result.ownerObject = from.object;
            result.ownerSerial = from.serial;
        } else if (from.ownerCls) {
            result.ownerCls = from.ownerCls;
            result.ownerObject = from.ownerObject;
            result.ownerSerial = from.ownerSerial;
        }
    }
    // The same for a value whose environment holds owner's value (AnchorTopToOwner): when what it refers into is
    // the object of a value Lua owns, it goes with that value's object, which its finaliser gives up (also when a
    // script calls the finaliser by hand). A value whose class has a check of its own keeps it.
    static void InheritOwnerValue(ObjectHeader& result, const ObjectHeader& owner)
    {
        if (result.ownerValue || &result == &owner || (result.cls->m_alive && !result.owned))
            return;
        result.ownerValue = owner.ownerValue ? owner.ownerValue : owner.owned ? &owner : nullptr;
    }
    // The serial a value keeps of an object of this class (0 for classes whose objects only Lua destroys).
    uint64_t SerialOf(const void* object) const { return m_alive && object ? SerialAt(object) : 0; }
    // Makes a value's header for an object of this class.
    ObjectHeader MakeHeader(void* object, uint8_t owned, uint8_t isConst)
    {
        return ObjectHeader{object, this, owned, isConst, 0, SerialOf(object)};
    }
    // How a value of this class is seen as one of the adapter's target class (a base, or the object a counted
    // pointer holds): converted now, checked with the target's own serial and with the value's owner.
    ObjectHeader ViewThrough(CHost& host, ClassConvertAdapter& adapter, const ObjectHeader& from) const;
    // Reports a call on (or with) an object of this class that no longer exists.
    void ReportDestroyed(CHost& host) const;
    // Reports a call through a counted pointer of this class that holds no object.
    void ReportEmpty(CHost& host) const;
    // Whether the value may be used; a stale one gets the report first.
    bool CheckAlive(CHost& host, const ObjectHeader& h) const
    {
        if (IsAlive(h))
            return true;
        ReportDestroyed(host);
        return false;
    }
    bool HasLiveness() const { return m_alive != nullptr; }
    bool HasAdapters() const { return !m_adapters.empty(); }
    bool IsKindOf(CHost& host, TypeKey key) const;
    void* UpCastTo(CHost& host, TypeKey target, void* p);

    // Implicit conversion through a one-parameter constructor.
    bool CanConstructFrom(CHost& host, lua_State* L, int index) const;
    void* ConstructObjectFrom(CHost& host, lua_State* L, int index);

    ObjectHeader* CreateObjectUserdata(lua_State* L);
    // Gives the userdata on top of the stack the class's metatable.
    void SetObjectMetatable(lua_State* L);
    // Pushes the class's metatable, made on first use and kept in the registry (never in a script's reach; a script
    // gets it from a value, and may change it, but never make another table one of the binding's).
    void PushMetatable(lua_State* L);
    int FindOperatorIndex(int number) const;

    // Called when the class is published: ancestry, then the class table under the short name in the
    // table on top of the stack.
    void ComputeAncestry(CHost& host);
    void PublishClassTable(lua_State* L, CHost& host);

    // Sorted run of the overloads of a method name; empty when none.
    std::pair<size_t, size_t> FindMethods(const char* name) const;
    const std::vector<std::pair<const char*, GenericMethod*>>& Methods() const { return m_methods; }
    const std::vector<ConstructorRecord*>& Constructors() const { return m_constructors; }
    const std::vector<std::pair<const char*, GenericConstant*>>& Constants() const { return m_constants; }
    const std::vector<std::pair<const char*, GenericMember*>>& Members() const { return m_members; }
    const std::map<TypeKey, ClassConvertAdapter*>& Adapters() const { return m_adapters; }

    // Metamethods of every object metatable. __index is pushed as it is: it gives a method read again itself and
    // leaves every other read to ReadIndex, under the guard.
    static int MetaOperatorIndex(lua_State* L);
    static int MetaOperatorNewIndex(lua_State* L);
    static int LuaOperatorCallProxieFunction(lua_State* L);

private:
    static constexpr std::ptrdiff_t kNoLiveBase = PTRDIFF_MIN;
    // The serial of an object of a class with a check (a live class).
    uint64_t SerialAt(const void* object) const
    {
        return object ? kx::misc::g_liveObjects.Serial(static_cast<const char*>(object) + m_liveBase) : 0;
    }
    static int ReadIndex(lua_State* L);
    // __index of every value's own method table: reads what the table does not hold yet from the value.
    static int OwnMethodsIndex(lua_State* L);
    // Reads the name at index 2 of the value at index 1 whose own method table is at index 3, keeping a method
    // found there.
    static int ReadOwnMethod(lua_State* L);
    // Gives the value at index 1 its own metatable, a copy of its class's (at classMeta) whose __index is a table
    // of the methods read so far; leaves that table on the stack.
    static void GiveOwnMethods(lua_State* L, int classMeta);
    // The member or constant named at index 2 of the value h at index 1, or the report of a stale value or an
    // unknown name.
    static int ReadMemberOrConstant(lua_State* L, CHost& host, ObjectHeader& h, const char* key);
    // The site of the method named at index 2 for the value at index 1 (of this class), found once per class and
    // name and kept in the class's metatable; null when the name is no method (kept too when it is a member or a
    // constant, never when the class does not know it: the table stays as small as the class's declarations).
    const MethodSite* SiteFor(lua_State* L, const char* name);
    // Pushes the method named at index 2 of the value at index 1 as a closure and returns true; pushes nothing and
    // returns false when the name is no method.
    bool PushMethod(lua_State* L, const char* name);
    // Looks a method up in this class and, along the path of adapters, in the classes they lead to.
    bool FindMethodSite(CHost& host, const char* name, MethodSite& site, int depth);
    int PushMemberOrConstant(lua_State* L, const ObjectHeader& view, const char* name);
    bool AssignMember(lua_State* L, const ObjectHeader& view, const char* name, int valueIndex);
    // The member of that name, of this class or a base; null when none.
    const GenericMember* FindMember(CHost& host, const char* name);
    // Whether the name is a member or a constant of this class or of a class its adapters lead to.
    bool HasMemberOrConstant(CHost& host, const char* name);
    void PushConstantsInto(lua_State* L, CHost& host, int tableIndex);

    std::map<TypeKey, ClassConvertAdapter*> m_adapters;
    TypeKey m_key;
    lua_CFunction m_collect;
    LivenessFn m_alive = nullptr;
    std::ptrdiff_t m_liveBase = kNoLiveBase;
    bool m_holder = false;
    RetainFn m_retain = nullptr;
    DeleteFn m_delete = nullptr;
    std::vector<std::pair<const char*, GenericMethod*>> m_methods;
    std::vector<ConstructorRecord*> m_constructors;
    std::vector<std::pair<const char*, GenericMember*>> m_members;
    std::vector<std::pair<const char*, GenericConstant*>> m_constants;
    std::vector<std::pair<int, GenericMethod*>> m_operators;
    // The same records as plain arrays in the same order: a run of overloads is a pointer and a count.
    std::vector<GenericMethod*> m_methodRecords;
    std::vector<GenericMethod*> m_operatorRecords;
    std::map<TypeKey, std::vector<GenericClass*>> m_ancestry;
    std::vector<std::unique_ptr<MethodSite>> m_sites;
};

} // namespace kxbind::i
