#pragma once
// Overloaded callables (methods, operators, constructors, free functions), their scores, the three
// dispatchers with their reports, and the call policies that move ownership between Lua and the engine.

#include "script/bind/Declarations.h"
#include "script/bind/ObjectHeader.h"
#include "script/bind/TypeKey.h"

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kxbind {
class CHost;
}

namespace kxbind::i {

class GenericClass;

constexpr uint32_t kNoMatch = 1000000;

// matcher (state, first index, minimum count, allow construction) -> score; smaller is better.
using MatcherFn = uint32_t (*)(lua_State*, int, int, bool);
using SignatureFn = SmallString (*)(CHost&);

uint32_t MatchNoArguments(lua_State* L, int first, int minimum, bool allowConstruction);
SmallString GetEmptySignature(CHost& host);

class GenericMethodPolicy {
public:
    virtual ~GenericMethodPolicy() = default;
    // Argument indexes count from first: a conversion runs a constructor's policies on the value it converts.
    virtual void Before(CHost& host, lua_State* L, ObjectHeader* h, bool isConst, int first = 1);
    virtual int After(CHost& host, lua_State* L, ObjectHeader* h, bool isConst, int results);
    bool IsEmpty() const { return m_list.empty(); }

protected:
    std::vector<GenericMethodPolicy*> m_list;
};

// Index -1: Lua takes the returned object; 0: the engine takes the object called on; N: argument N.
class AdoptPolicy final : public GenericMethodPolicy {
public:
    explicit AdoptPolicy(int index) : m_index(index) { m_list.push_back(this); }
    void Before(CHost& host, lua_State* L, ObjectHeader* h, bool isConst, int first = 1) override;
    int After(CHost& host, lua_State* L, ObjectHeader* h, bool isConst, int results) override;

private:
    int m_index;
};

class GenericMethod {
public:
    GenericMethod(const char* name, bool isConst, MatcherFn matcher, SignatureFn signature, GenericMethodPolicy* policy,
                  bool selfFirst = false);
    virtual ~GenericMethod();
    virtual int PerformCall(CHost& host, lua_State* L, ObjectHeader* h) = 0;

    uint32_t Score(lua_State* L, const ObjectHeader* h) const;
    int Call(CHost& host, lua_State* L, ObjectHeader* h);
    SmallString GetSignatureText(CHost& host) const;
    const char* GetName() const { return m_name; }
    bool IsConst() const { return m_const; }
    // The result may refer into the object: the method closure then links it to its object.
    bool ReturnsReference() const { return m_returnsReference; }
    // The body of a method closure for a method whose parameters are all numbers, with no policy and no result
    // that refers into the object, when it is its name's only overload: a call with exactly that many numbers on
    // a live object goes straight in, anything else takes the general body and its reports. Null for any other
    // method.
    lua_CFunction DirectBody() const { return m_directBody; }
    // The same body for a value of the very class that declared the method, checked the way that class's values
    // are (no check, or the live table's), known at compile time; null for a value of any other class or check.
    lua_CFunction OwnClassBody(TypeKey valueClass, LivenessFn valueCheck) const
    {
        return valueClass == m_ownClass && valueCheck == m_ownCheck ? m_ownClassBody : nullptr;
    }

protected:
    void SetReturnsReference(bool value) { m_returnsReference = value; }
    void SetDirectBody(lua_CFunction body, lua_CFunction ownClassBody, TypeKey ownClass, LivenessFn ownCheck)
    {
        if (m_policy || m_selfFirst)
            return;
        m_directBody = body;
        m_ownClassBody = ownClassBody;
        m_ownClass = ownClass;
        m_ownCheck = ownCheck;
    }

private:
    bool m_const;
    bool m_returnsReference = false;
    bool m_selfFirst = false;
    const char* m_name;
    lua_CFunction m_directBody = nullptr;
    lua_CFunction m_ownClassBody = nullptr;
    TypeKey m_ownClass;
    LivenessFn m_ownCheck = nullptr;
    MatcherFn m_matcher;
    SignatureFn m_signature;
    GenericMethodPolicy* m_policy;
};

class GenericFunction : public DeclaratedClass {
public:
    GenericFunction(const char* name, MatcherFn matcher, SignatureFn signature, GenericMethodPolicy* policy);
    ~GenericFunction() override;
    virtual int PerformCall(CHost& host, lua_State* L) = 0;

    uint32_t Score(lua_State* L) const { return m_matcher(L, 1, 0, true); }
    int Call(CHost& host, lua_State* L);
    SmallString GetSignatureText(CHost& host) const;
    SmallString GetSignature(CHost& host) const { return m_signature(host); }

private:
    MatcherFn m_matcher;
    SignatureFn m_signature;
    GenericMethodPolicy* m_policy;
};

struct ConstructorRecord {
    using CreateFn = void* (*)(CHost&, lua_State*, int first);
    TypeKey key;
    MatcherFn matcher;
    SignatureFn signature;
    CreateFn create;
    GenericMethodPolicy* policy;
    bool isExplicit;
    uint32_t parameterCount;

    ConstructorRecord(TypeKey key_, MatcherFn matcher_, SignatureFn signature_, CreateFn create_,
                      GenericMethodPolicy* policy_, bool isExplicit_, uint32_t parameterCount_)
        : key(key_), matcher(matcher_), signature(signature_), create(create_), policy(policy_),
          isExplicit(isExplicit_), parameterCount(parameterCount_)
    {
    }
    // The record owns its policy: never copied.
    ConstructorRecord(const ConstructorRecord&) = delete;
    ConstructorRecord& operator=(const ConstructorRecord&) = delete;
    ~ConstructorRecord();
    uint32_t Score(lua_State* L) const { return matcher(L, 1, 0, true); }
    int Construct(CHost& host, lua_State* L);
    void* CreateObject(CHost& host, lua_State* L, int first);
    bool CanConvertFrom(CHost& host, lua_State* L, int index) const;
    SmallString GetSignatureText(CHost& host) const;
};

// A data member or property of a bound class.
class GenericMember {
public:
    virtual ~GenericMember() = default;
    virtual int PerformIndexOperator(lua_State* L, ObjectHeader* h) { return 0; }
    virtual int PerformNewIndexOperator(lua_State* L, ObjectHeader* h, int valueIndex) { return 0; }
    // A property refuses a write through a read-only value with its own report.
    virtual bool RefusesConstItself() const { return false; }
};

// "* <description>\n" per argument, or "None\n".
std::string DescribeArguments(lua_State* L, int first);

class ClassConvertAdapter;

// What a method closure calls, shared by every value of one class that reads the method by one name: the class
// whose run of overloads it is, and the adapters that lead there from the value's class. The closure itself
// carries only the value and its MethodBinding, so reading a method costs the value no memory of its own.
struct MethodSite {
    static constexpr int kMaxPath = 8;
    // The class whose values read the method here: the one class of value a call through the site may run on.
    GenericClass* origin;
    GenericClass* cls;
    GenericMethod* const* run;
    size_t count;
    ClassConvertAdapter* path[kMaxPath];
    int depth;
    // A counted pointer's adapter lies on the path: the object is found again at each call, as the pointer may
    // have been emptied or given another object since.
    bool resolve;
    // The value's object as an object of cls.
    void* Convert(void* object) const;
};

// What a method closure calls on: its value's header and its site, in one block, so that a call reads one upvalue.
// The header lies in the value's userdata, which the closure's first upvalue keeps.
struct MethodBinding {
    ObjectHeader* header;
    const MethodSite* site;
    // The live table's epoch when a call last found the value's object alive (0: never): while no object has
    // left the table since, the object is still the one the value was made for.
    uint64_t seenAt = 0;
};

// Lua function bodies (wrapped in guards where they are pushed). A method closure's upvalues are its object's
// userdata and a full userdata holding its MethodBinding.
int LuaMethodCallProxieFunction(lua_State* L);
int LuaGlobalFunctionDispatcher(lua_State* L);
int ConstructorCallDispatcher(lua_State* L);
// Resolves and calls one of the overloads [begin, end) of cls's methods (or operators) on h.
int MethodCallDispatcher(GenericClass* cls, CHost& host, lua_State* L, ObjectHeader* h, const char* name,
                         GenericMethod* const* overloads, size_t count);

} // namespace kxbind::i
