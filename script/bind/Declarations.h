#pragma once
// Named declarations shared by bound classes, free functions and constants, and the namespace
// declaration a registration function fills before publishing it.

#include "script/bind/SmallString.h"

#include <lua.hpp>

#include <vector>

namespace kxbind::i {

class GenericClass;
class GenericFunction;

class DeclaratedClass {
public:
    DeclaratedClass() = default;
    DeclaratedClass(const SmallString& shortName, const SmallString& fullName)
        : m_shortName(shortName), m_fullName(fullName)
    {
    }
    virtual ~DeclaratedClass() = default;

    const SmallString& GetShortName() const { return m_shortName; }
    const SmallString& GetFullName() const { return m_fullName; }
    void SetFullName(const SmallString& name) { m_fullName = name; }

private:
    SmallString m_shortName;
    SmallString m_fullName;
};

class GenericConstant : public DeclaratedClass {
public:
    using DeclaratedClass::DeclaratedClass;
    virtual void Push(lua_State* L) const = 0;
};

// Numeric constants (int, double, enumerations); pointer constants live with the object layer.
template <typename T>
class NumberConstant final : public GenericConstant {
public:
    NumberConstant(const char* name, T value) : GenericConstant(name, name), m_value(value) {}
    void Push(lua_State* L) const override { lua_pushnumber(L, static_cast<lua_Number>(m_value)); }

private:
    T m_value;
};

class NamespaceDeclaration {
public:
    explicit NamespaceDeclaration(const char* name) : m_name(name) {}

    NamespaceDeclaration& AddClass(GenericClass* item);
    NamespaceDeclaration& AddFunction(GenericFunction* item);
    NamespaceDeclaration& AddConstant(GenericConstant* item);
    // Moves the child's items in (each prefixed once more) and destroys the child.
    NamespaceDeclaration& AddNamespace(NamespaceDeclaration* child);

    const SmallString& GetName() const { return m_name; }
    const std::vector<GenericClass*>& Classes() const { return m_classes; }
    const std::vector<GenericFunction*>& Functions() const { return m_functions; }
    const std::vector<GenericConstant*>& Constants() const { return m_constants; }

private:
    void Prefix(DeclaratedClass& item) const;

    std::vector<GenericClass*> m_classes;
    std::vector<GenericFunction*> m_functions;
    std::vector<GenericConstant*> m_constants;
    SmallString m_name;
};

// The one way a registration file names one member of an overloaded engine function: by its exact parameters, and
// for a method by whether it is const ("Overload<int>(&C::Set)", "ConstOverload<>(&C::Get)",
// "Overload<double>(&::sqrt)"; "<>" is the overload without parameters). The result is a constant expression, so it
// may also be a template argument.
template <typename... A>
struct OverloadOf {
    template <typename R, typename C>
    constexpr auto operator()(R (C::*method)(A...)) const
    {
        return method;
    }
    template <typename R>
    constexpr auto operator()(R (*function)(A...)) const
    {
        return function;
    }
};

template <typename... A>
struct ConstOverloadOf {
    template <typename R, typename C>
    constexpr auto operator()(R (C::*method)(A...) const) const
    {
        return method;
    }
};

template <typename... A>
inline constexpr OverloadOf<A...> Overload{};
template <typename... A>
inline constexpr ConstOverloadOf<A...> ConstOverload{};

// An object made to convert an argument; destroyed when the call that needed it returns.
struct TemporaryObject {
    void* object;
    void (*deleter)(void*);
};

} // namespace kxbind::i
