// kx.misc.CStringTable and kx.misc.g_StringTable: a table made by a script is empty (every look-up gives
// the not-found text); the engine's loaded table is reached through g_StringTable.Instance().

#include "bindings/misc/MiscBinder.h"
#include "core/text/StringTable.h"
#include "script/bind/Bind.h"
#include "script/bind/ReportText.h"
#include "script/bind/TextArgs.h"

#include <string>

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;

namespace {

using kx::misc::CStringTable;

std::u16string FormatWide(const CStringTable& t, const std::u16string& text)
{
    return t.FormatByStringsID(std::u16string_view(text));
}
std::u16string FormatNarrow(const CStringTable& t, const std::string& text) { return t.FormatByStringsID(text); }
std::u16string FormatText(const CStringTable& t, kxbind::i::Text<char> text) { return t.FormatByStringsID(text.data); }

CStringTable& Instance() { return CStringTable::Instance(); }

// A missing id is said once, with the script line that asked for it.
const char16_t* GetString(const CStringTable& t, int id)
{
    if (!t.Contains(id))
        t.ReportMissing(id);
    return t.GetString(id);
}

} // namespace

void DeclareStringTable(NamespaceDeclaration& scope)
{
    // The texts that scripts ask for (a label's "$12", a script's GetString) name the script line they were asked
    // from when they are missing.
    CStringTable::SetWhereHook(&kxbind::i::CallingLocation);
    ClassDeclaration<CStringTable> cls("CStringTable");
    cls.Ctor<>()
        .Function("GetString", &GetString)
        .Function("FormatByStringsID", &FormatWide)
        .Function("FormatByStringsID", &FormatNarrow)
        .Function("FormatByStringsID", &FormatText);
    scope.AddClass(cls);
}

void DeclareStringTableInstance(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* ns = kxbind::CHost::CreateNamespaceDeclaration("g_StringTable");
    ns->AddFunction(DeclareFunction("Instance", &Instance));
    scope.AddNamespace(ns);
}

} // namespace kx::bindings
