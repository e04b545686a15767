// The global text functions: FormatString (a format from the script, checked conversion by conversion
// against the values actually given, so no format can read past them) and the width changers _T and T_.

#include "bindings/misc/MiscBinder.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

#include <memory>
#include <string>

namespace kx::bindings {

using kxbind::i::DeclareFunction;
using kxbind::i::Text;

namespace {

using WString = std::u16string;

// The formatted text is cut to this many units, the terminator not counted.
constexpr size_t kFormatCapacity = 32768;

WString Format(const WString& format, std::initializer_list<kx::misc::FormatArg> args)
{
    const auto buffer = std::make_unique<char16_t[]>(kFormatCapacity);
    const size_t n = kx::misc::FormatWide(buffer.get(), kFormatCapacity, format, args);
    const WString text(buffer.get(), n);
    return text.substr(0, text.find(u'\0'));
}

WString FormatS(const WString& f, const WString& a) { return Format(f, {a}); }
WString FormatI(const WString& f, int a) { return Format(f, {a}); }
WString FormatSS(const WString& f, const WString& a, const WString& b) { return Format(f, {a, b}); }
WString FormatII(const WString& f, int a, int b) { return Format(f, {a, b}); }
WString FormatSI(const WString& f, const WString& a, int b) { return Format(f, {a, b}); }
WString FormatIS(const WString& f, int a, const WString& b) { return Format(f, {a, b}); }

WString WideFromWide(const WString& s) { return s; }
WString WideFromNarrow(const std::string& s) { return kx::misc::ToWide(s); }
WString WideFromText(Text<char> s) { return kx::misc::ToWide(s.data); }
std::string NarrowFromNarrow(const std::string& s) { return s; }
std::string NarrowFromWide(const WString& s) { return kx::misc::ToAnsi(s); }

} // namespace

void DeclareGlobalFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("FormatString", &FormatS))
        .AddFunction(DeclareFunction("FormatString", &FormatI))
        .AddFunction(DeclareFunction("FormatString", &FormatSS))
        .AddFunction(DeclareFunction("FormatString", &FormatII))
        .AddFunction(DeclareFunction("FormatString", &FormatSI))
        .AddFunction(DeclareFunction("FormatString", &FormatIS))
        .AddFunction(DeclareFunction("_T", &WideFromWide))
        .AddFunction(DeclareFunction("_T", &WideFromNarrow))
        .AddFunction(DeclareFunction("_T", &WideFromText))
        .AddFunction(DeclareFunction("T_", &NarrowFromNarrow))
        .AddFunction(DeclareFunction("T_", &NarrowFromWide));
}

} // namespace kx::bindings
