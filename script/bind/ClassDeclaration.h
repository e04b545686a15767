#pragma once
// The declaration builder that registration files use: a class record filled through a chain of calls
// (constructors, methods, bases, constants, members, operators), free functions and the call policies.

#include "script/bind/ClassRecord.h"
#include "script/bind/ConstantBindings.h"
#include "script/bind/MemberBindings.h"
#include "script/bind/MethodBindings.h"
#include "script/bind/NumberArgs.h"
#include "script/bind/Overloads.h"

#include <cstddef>
#include <initializer_list>
#include <type_traits>

namespace kxbind::i {

// The call records are placed in the declaration host's arena (CHost::AllocateInHostArena) right here, not through
// CHost::Make: that forwarding function, one per record type, was a twentieth of a binding unit's code in the
// sanitizer build. A full arena adds no record, as before.
template <typename T>
class ClassDeclaration {
public:
    // Places the class record in the current declaration host's arena.
    explicit ClassDeclaration(const char* name) : m_cls(CHost::Make<ClassRecord<T>>(name)) {}

    ClassRecord<T>* Get() const { return m_cls; }
    operator GenericClass*() const { return m_cls; }

    template <typename... A>
    ClassDeclaration& Ctor(GenericMethodPolicy* policy = nullptr, bool isExplicit = false)
    {
        if (void* place = CHost::AllocateInHostArena(sizeof(ConstructorRecord)))
            m_cls->AddConstructor(new (place) ConstructorRecord(
                ClassKey<T>(), &MatchArguments<A...>, &GetArgumentsSignature<A...>, &CreateObject<T, A...>,
                Policy(policy), isExplicit, static_cast<uint32_t>(sizeof...(A))));
        return *this;
    }

    // A constructor through a function returning a new T; one parameter and not explicit makes it converting.
    template <auto Make>
    ClassDeclaration& Factory(GenericMethodPolicy* policy = nullptr, bool isExplicit = false)
    {
        return FactoryOf<Make>(Make, policy, isExplicit);
    }

    template <typename R, typename B, typename... A>
    ClassDeclaration& Method(const char* name, R (B::*fn)(A...), GenericMethodPolicy* policy = nullptr)
    {
        static_assert(std::is_base_of_v<B, T>);
        using M = MemberMethod<T, false, R, B, A...>;
        if (void* place = CHost::AllocateInHostArena(sizeof(M)))
            m_cls->AddMethod(name, new (place) M(name, fn, Policy(policy)));
        return *this;
    }

    template <typename R, typename B, typename... A>
    ClassDeclaration& Method(const char* name, R (B::*fn)(A...) const, GenericMethodPolicy* policy = nullptr)
    {
        static_assert(std::is_base_of_v<B, T>);
        using M = MemberMethod<T, true, R, B, A...>;
        if (void* place = CHost::AllocateInHostArena(sizeof(M)))
            m_cls->AddMethod(name, new (place) M(name, fn, Policy(policy)));
        return *this;
    }

    // A method whose floats are pixel quantities (script/bind/NumberArgs.h): each is refused outside the int range.
    template <typename R, typename B, typename... A>
    ClassDeclaration& Method(const char* name, PixelMethod<R (B::*)(A...)> m, GenericMethodPolicy* policy = nullptr)
    {
        static_assert(std::is_base_of_v<B, T>);
        using M = MemberMethod<T, false, R, B, PixelKind<A>...>;
        if (void* place = CHost::AllocateInHostArena(sizeof(M)))
            m_cls->AddMethod(name, new (place) M(name, m.fn, Policy(policy)));
        return *this;
    }

    template <typename R, typename B, typename... A>
    ClassDeclaration& Method(const char* name, PixelMethod<R (B::*)(A...) const> m,
                             GenericMethodPolicy* policy = nullptr)
    {
        static_assert(std::is_base_of_v<B, T>);
        using M = MemberMethod<T, true, R, B, PixelKind<A>...>;
        if (void* place = CHost::AllocateInHostArena(sizeof(M)))
            m_cls->AddMethod(name, new (place) M(name, m.fn, Policy(policy)));
        return *this;
    }

    // A free function taking the object first (by reference or pointer; const decides the method's constness).
    template <typename R, typename Self, typename... A>
    ClassDeclaration& Function(const char* name, R (*fn)(Self, A...), GenericMethodPolicy* policy = nullptr)
    {
        constexpr bool isConst = std::is_const_v<std::remove_pointer_t<std::remove_reference_t<Self>>>;
        using M = FunctionMethod<T, isConst, R, Self, A...>;
        if (void* place = CHost::AllocateInHostArena(sizeof(M)))
            m_cls->AddMethod(name, new (place) M(name, fn, Policy(policy)));
        return *this;
    }

    // A value of the base goes down to T (a cast, an argument of T's) only when its object truly is a T: the base
    // must tell its real class, as a static_cast down would read another class's bytes as T's.
    template <typename B>
    ClassDeclaration& Base()
    {
        static_assert(std::is_base_of_v<B, T>);
        static_assert(std::is_polymorphic_v<B>, "a base without a virtual function cannot tell its real class");
        m_cls->AddUpCast(CHost::Make<ClassInheritanceConvertAdapter>(
            ClassKey<B>(), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); },
            [](void* p) -> void* { return dynamic_cast<T*>(static_cast<B*>(p)); }));
        return *this;
    }

    template <typename Target>
    ClassDeclaration& UpCast(void* (*up)(void*))
    {
        m_cls->AddUpCast(CHost::Make<ClassUpCastConvertAdapter>(ClassKey<Target>(), up));
        return *this;
    }

    template <typename V>
    ClassDeclaration& Constant(const char* name, V value)
    {
        m_cls->AddConstant(name, CHost::Make<NumberConstant<V>>(name, value));
        return *this;
    }

    template <size_t N>
    ClassDeclaration& Constants(const IntConstant (&table)[N])
    {
        for (const IntConstant& c : table)
            Constant(c.name, c.value);
        return *this;
    }

    template <typename F>
    ClassDeclaration& Member(const char* name, F T::*field)
    {
        m_cls->AddMember(name, CHost::Make<DataMember<T, F>>(field));
        return *this;
    }

    // A readable (and, with a setter, writable) property through free functions of the object.
    template <typename R, typename A = R>
    ClassDeclaration& Property(const char* name, R (*getter)(std::remove_cv_t<T>&), void (*setter)(T&, A) = nullptr)
    {
        m_cls->AddMember(name, CHost::Make<FreeProperty<T, A, R>>(getter, setter));
        return *this;
    }

    // An operator bound to a member function: the object is Lua argument 1, the other operand argument 2.
    template <typename R, typename B, typename... A>
    ClassDeclaration& MethodOperator(int number, R (B::*fn)(A...) const)
    {
        static_assert(sizeof...(A) <= 1);
        using M = MemberMethod<T, true, R, B, A...>;
        if (void* place = CHost::AllocateInHostArena(sizeof(M)))
            m_cls->AddOperator(number, new (place) M(OperatorName(number), fn, nullptr, true));
        return *this;
    }

    // An operator as a free function of its operands in stack order.
    template <typename R, typename... A>
    ClassDeclaration& Operator(int number, R (*fn)(A...))
    {
        constexpr bool isConst = ((!std::is_same_v<std::remove_cv_t<std::remove_reference_t<A>>, T> ||
                                   std::is_const_v<std::remove_reference_t<A>> || !std::is_reference_v<A>)&&...);
        m_cls->AddOperator(number, CHost::Make<OperatorFunction<R, A...>>(number, isConst, fn));
        return *this;
    }

private:
    template <auto Make, typename R, typename... A>
    ClassDeclaration& FactoryOf(R* (*)(A...), GenericMethodPolicy* policy, bool isExplicit)
    {
        static_assert(std::is_same_v<R, T>);
        if (void* place = CHost::AllocateInHostArena(sizeof(ConstructorRecord)))
            m_cls->AddConstructor(new (place) ConstructorRecord(
                ClassKey<T>(), &MatchArguments<A...>, &GetArgumentsSignature<A...>, &CreateThrough<Make, A...>,
                Policy(policy), isExplicit, static_cast<uint32_t>(sizeof...(A))));
        return *this;
    }
    static GenericMethodPolicy* Policy(GenericMethodPolicy* policy)
    {
        return policy && !policy->IsEmpty() ? policy : nullptr;
    }
    ClassRecord<T>* m_cls;
};

template <typename R, typename... A>
GenericFunction* DeclareFunction(const char* name, R (*fn)(A...), GenericMethodPolicy* policy = nullptr)
{
    return CHost::Make<FunctionClass<R, A...>>(name, fn, policy);
}

inline GenericMethodPolicy* Adopt(int index) { return CHost::Make<AdoptPolicy>(index); }

// Several policies on one call, run in the order given; the chain owns them.
class PolicyChain final : public GenericMethodPolicy {
public:
    PolicyChain(std::initializer_list<GenericMethodPolicy*> policies)
    {
        for (GenericMethodPolicy* p : policies)
            if (p)
                m_list.push_back(p);
    }
    ~PolicyChain() override
    {
        for (GenericMethodPolicy* p : m_list)
            p->~GenericMethodPolicy();
    }
};

inline GenericMethodPolicy* Policies(std::initializer_list<GenericMethodPolicy*> policies)
{
    return CHost::Make<PolicyChain>(policies);
}

} // namespace kxbind::i
