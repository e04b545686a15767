// kx.StringA24 .. kx.StringW124: the engine's fixed-capacity strings. Scripts build, search, join and
// compare them; no operation changes an object. Text that does not fit is cut, with a log line.

#include "bindings/misc/MiscBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/diag/Logger.h"
#include "core/text/String.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::GenericClass;
using kxbind::i::OpAdd;
using kxbind::i::OpEq;
using kxbind::i::OpToString;
using kxbind::i::Text;

namespace {

// Shared by all nine classes: one log line per cut text names the class and the sizes.
void LogCut(bool wide, unsigned capacity, size_t wanted)
{
    KX_LOG("lua", kx::diag::LogWarning, "kx.String%c%u: text of %zu characters cut to %u", wide ? 'W' : 'A', capacity,
           wanted, capacity - 1);
}

template <class C, unsigned N>
struct FixedStringRows {
    using S = kx::String<C, N>;
    static constexpr bool kWide = sizeof(C) == 2;

    static S* FromText(Text<C> t)
    {
        const auto text = t.CStr();
        if (text.size() > N - 1)
            LogCut(kWide, N, text.size());
        return new S(text);
    }
    static S Join(const S& a, const S& b)
    {
        if (a.length() + b.length() > N - 1)
            LogCut(kWide, N, a.length() + b.length());
        S joined = a;
        joined.Append(b);
        return joined;
    }
    static unsigned Find(const S& s, Text<C> t, unsigned start)
    {
        // Absent, and a start beyond the text, give 4294967295.
        const long at = s.Find(t.CStr().data(), start);
        return at < 0 ? kScriptNpos : static_cast<unsigned>(at);
    }
    static const C* CStr(const S& s) { return s.c_str(); }

    static GenericClass* Declare(const char* name)
    {
        ClassDeclaration<S> cls(name);
        cls.template Ctor<>()
            .template Factory<&FromText>()
            .Function("c_str", &CStr)
            .Function(
                "empty", +[](const S& s) { return s.empty(); })
            .Function("find", &Find)
            .Operator(OpToString, &CStr)
            .Operator(OpAdd, &Join)
            .Operator(
                OpEq, +[](const S& a, const S& b) { return a == b; })
            .Operator(
                OpEq, +[](const S& a, Text<C> b) { return a.CompareChars(b.CStr().data()) == 0; });
        return cls;
    }
};

} // namespace

void DeclareFixedStrings(NamespaceDeclaration& scope)
{
    GenericClass* const declared[] = {
        FixedStringRows<char, 24>::Declare("StringA24"),       FixedStringRows<char, 32>::Declare("StringA32"),
        FixedStringRows<char, 40>::Declare("StringA40"),       FixedStringRows<char, 56>::Declare("StringA56"),
        FixedStringRows<char, 88>::Declare("StringA88"),       FixedStringRows<char, 120>::Declare("StringA120"),
        FixedStringRows<char16_t, 28>::Declare("StringW28"),   FixedStringRows<char16_t, 60>::Declare("StringW60"),
        FixedStringRows<char16_t, 124>::Declare("StringW124"),
    };
    for (GenericClass* cls : declared)
        scope.AddClass(cls);
}

} // namespace kx::bindings
