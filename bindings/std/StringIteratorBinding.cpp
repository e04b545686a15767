// The four iterator classes of std.string and of std.wstring.

#include "bindings/std/StdBinder.h"
#include "bindings/std/StringIterator.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::Arg;
using kxbind::i::ClassDeclaration;
using kxbind::i::GenericClass;
using kxbind::i::GenericMethod;
using kxbind::i::GetArgumentsSignature;
using kxbind::i::MatchArguments;
using kxbind::i::ObjectHeader;
using kxbind::i::OpAdd;
using kxbind::i::OpEq;
using kxbind::i::OperatorName;
using kxbind::i::OpLe;
using kxbind::i::OpLt;
using kxbind::i::OpSub;
using kxbind::i::Ret;

namespace {

// "it + n" and "it - n": a new iterator of the same string, which it keeps alive like the operand does.
template <class X, int Sign>
class IteratorOffset final : public GenericMethod {
public:
    // Sign picks the operator name as well as the direction of the step, so one template serves
    // both. The operator counts as const because Moved works on a copy and leaves the operand as
    // it was.
    IteratorOffset()
        : GenericMethod(OperatorName(Sign > 0 ? OpAdd : OpSub), true, &MatchArguments<const X&, int>,
                        &GetArgumentsSignature<const X&, int>, nullptr)
    {
    }
    int PerformCall(CHost& host, lua_State* L, ObjectHeader*) override
    {
        const int n = Arg<int>::Extract(L, 2);
        const X& it = Arg<const X&>::Extract(L, 1);
        // n is widened before Sign is applied, so negating the lowest int cannot overflow. Moved
        // flips the step for reverse kinds: with base 5 in a string of 5, "it + 2" gives base 3,
        // which designates index 2.
        const int results = Ret<X>::Push(L, host, it.Moved(Sign * static_cast<long long>(n)));
        // Needs the new iterator on top of the stack and the operand still at index 1.
        ShareAnchor(L, 1, results);
        return results;
    }
};

template <class X>
using CharOf = Ch<typename X::String::value_type>;

// Index fails on a stale iterator and at the end position, so the end can be held but not read.
template <class X>
CharOf<X> GetValue(X& it)
{
    return {it.Str()[it.Index()]};
}

// Overwriting a character in place changes neither buffer nor length, so iterators already taken
// stay valid.
template <class X>
void SetValue(X& it, CharOf<X> c)
{
    it.Str()[it.Index()] = c.value;
}

template <class X>
bool Before(const X& a, const X& b, bool orEqual)
{
    // Order across two strings has no meaning and is an error, whereas OpEq just answers false.
    a.Check();
    b.Check();
    CheckSameString(a, b);
    if (a.pos == b.pos)
        return orEqual;
    // Reverse iterators run from the end: a comes first when its base is nearer the end.
    return X::kReverse ? a.pos > b.pos : a.pos < b.pos;
}

template <class X>
GenericClass* StringIteratorClass(const char* name)
{
    ClassDeclaration<X> cls(name);
    cls.Operator(
           OpEq,
           +[](const X& a, const X& b) {
               a.Check();
               b.Check();
               return a.owner == b.owner && a.pos == b.pos;
           })
        .Function(
            "inc", +[](X& it) { it = it.Moved(1); })
        .Function(
            "dec", +[](X& it) { it = it.Moved(-1); })
        .Operator(
            OpLt, +[](const X& a, const X& b) { return Before(a, b, false); })
        .Operator(
            OpLe, +[](const X& a, const X& b) { return Before(a, b, true); });
    // These need the Lua stack to pass on the anchor, which a plain function given to Operator
    // does not receive.
    cls.Get()->AddOperator(OpAdd, CHost::Make<IteratorOffset<X, 1>>());
    cls.Get()->AddOperator(OpSub, CHost::Make<IteratorOffset<X, -1>>());
    // The const kinds get no setter, so "value" is read-only there.
    if constexpr (X::kConst)
        cls.template Property<CharOf<X>, CharOf<X>>("value", &GetValue<X>);
    else
        cls.Property("value", &GetValue<X>, &SetValue<X>);
    return cls;
}

// The class names are the same for each character type, so each needs a scope of its own.
template <class C>
void AddIterators(NamespaceDeclaration& scope)
{
    scope.AddClass(StringIteratorClass<StrIt<C, false, false>>("iterator"))
        .AddClass(StringIteratorClass<StrIt<C, true, false>>("const_iterator"))
        .AddClass(StringIteratorClass<StrIt<C, false, true>>("reverse_iterator"))
        .AddClass(StringIteratorClass<StrIt<C, true, true>>("const_reverse_iterator"));
}

} // namespace

void DeclareStringIterators(NamespaceDeclaration& scope) { AddIterators<char>(scope); }

void DeclareWStringIterators(NamespaceDeclaration& scope) { AddIterators<char16_t>(scope); }

} // namespace kx::bindings
