#pragma once
// The record of one bound native class in one host: its methods, constructors, members, constants,
// operators and the adapters that convert its objects to other bound classes.

#include "script/Declarations.h"
#include "script/ObjectHeader.h"
#include "script/TypeKey.h"

#include <map>
#include <utility>
#include <vector>

namespace kxbind {
class CHost;
}

namespace kxbind::i {

class GenericMethod;
class GenericMember;
struct ConstructorRecord;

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
    // The serial number of the object that lives at an address scripts may still hold (the engine may destroy
    // it first, and give the address to a new object), 0 when none does.
    using LivenessFn = uint64_t (*)(const void*);

    GenericClass(const char* name, lua_CFunction collect, TypeKey key);
    ~GenericClass() override;

    bool AddMethod(const char* name, GenericMethod* method);
    bool AddConstructor(ConstructorRecord* ctor);
    bool AddMember(const char* name, GenericMember* member);
    bool AddConstant(const char* name, GenericConstant* constant);
    bool AddOperator(int number, GenericMethod* method);
    bool AddUpCast(ClassConvertAdapter* adapter);

    TypeKey GetTypeKey() const { return m_key; }
    void SetLiveness(LivenessFn alive) { m_alive = alive; }
    // A class of counted holders ("...PtrT"): the engine keeps its own count of the object held, so handing a
    // holder over never takes the holder itself from Lua.
    void SetHolder() { m_holder = true; }
    bool IsHolder() const { return m_holder; }
    // Whether the object a value was made for still exists: the same serial lives at its address. Objects that
    // Lua owns live as long as their value.
    bool IsAlive(const ObjectHeader& h) const { return IsAliveWith(m_alive, h); }
    // The same for a header of a class whose check is alive (kept where the class need not be read again).
    static bool IsAliveWith(LivenessFn alive, const ObjectHeader& h)
    {
        if (h.ownerCls && h.ownerCls->m_alive(h.ownerObject) != h.ownerSerial)
            return false;
        return !alive || !h.object || h.owned || (h.serial != 0 && alive(h.object) == h.serial);
    }
    LivenessFn Liveness() const { return m_alive; }
    // A value handed out by reference from the object of from lives only as long as that object: it takes the
    // owner's check (or the owner's own owner's) unless its class has a check of its own.
    void InheritOwner(ObjectHeader& result, const ObjectHeader& from) const
    {
        if (result.owned || result.cls->m_alive)
            return;
        if (from.ownerCls) {
            result.ownerCls = from.ownerCls;
            result.ownerObject = from.ownerObject;
            result.ownerSerial = from.ownerSerial;
        } else if (m_alive && !from.owned && from.serial != 0) {
            result.ownerCls = const_cast<GenericClass*>(this);
            result.ownerObject = from.object;
            result.ownerSerial = from.serial;
        }
    }
    // The serial a value keeps of an object of this class (0 for classes whose objects only Lua destroys).
    uint64_t SerialOf(const void* object) const { return m_alive && object ? m_alive(object) : 0; }
    // Makes a value's header for an object of this class.
    ObjectHeader MakeHeader(void* object, uint8_t owned, uint8_t isConst)
    {
        return ObjectHeader{object, this, owned, isConst, SerialOf(object)};
    }
    // Reports a call on (or with) an object of this class that no longer exists.
    void ReportDestroyed(CHost& host) const;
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
    void SetObjectMetatable(lua_State* L);
    int FindOperatorIndex(int number) const;

    // Called when the class is published: ancestry, then the class table under the short name in the
    // table on top of the stack.
    void ComputeAncestry(CHost& host);
    void PublishClassTable(lua_State* L, CHost& host);

    // Sorted run of the overloads of a method name; empty when none.
    std::pair<size_t, size_t> FindMethods(const char* name) const;
    const std::vector<std::pair<const char*, GenericMethod*>>& Methods() const { return m_methods; }
    const std::vector<ConstructorRecord*>& Constructors() const { return m_constructors; }
    const std::vector<std::pair<int, GenericMethod*>>& Operators() const { return m_operators; }
    const std::vector<std::pair<const char*, GenericConstant*>>& Constants() const { return m_constants; }
    const std::vector<std::pair<const char*, GenericMember*>>& Members() const { return m_members; }
    GenericMethod* const* MethodRecords() const { return m_methodRecords.data(); }
    const std::map<TypeKey, ClassConvertAdapter*>& Adapters() const { return m_adapters; }

    // Metamethods of every object metatable.
    static int MetaOperatorIndex(lua_State* L);
    static int MetaOperatorNewIndex(lua_State* L);
    static int LuaOperatorCallProxieFunction(lua_State* L);

private:
    // Looks a method up in this class and through the adapters; on a hit pushes the bound closure.
    bool PushMethod(lua_State* L, int objectIndex, const ObjectHeader& view, const char* name);
    int PushMemberOrConstant(lua_State* L, const ObjectHeader& view, const char* name);
    bool AssignMember(lua_State* L, const ObjectHeader& view, const char* name, int valueIndex);
    void PushConstantsInto(lua_State* L, CHost& host, int tableIndex);

    std::map<TypeKey, ClassConvertAdapter*> m_adapters;
    TypeKey m_key;
    lua_CFunction m_collect;
    LivenessFn m_alive = nullptr;
    bool m_holder = false;
    std::vector<std::pair<const char*, GenericMethod*>> m_methods;
    std::vector<ConstructorRecord*> m_constructors;
    std::vector<std::pair<const char*, GenericMember*>> m_members;
    std::vector<std::pair<const char*, GenericConstant*>> m_constants;
    std::vector<std::pair<int, GenericMethod*>> m_operators;
    // The same records as plain arrays in the same order: a run of overloads is a pointer and a count.
    std::vector<GenericMethod*> m_methodRecords;
    std::vector<GenericMethod*> m_operatorRecords;
    std::map<TypeKey, std::vector<GenericClass*>> m_ancestry;
};

} // namespace kxbind::i
