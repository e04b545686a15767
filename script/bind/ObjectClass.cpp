#include "script/bind/ObjectClass.h"

#include "core/diag/Logger.h"
#include "script/bind/GenericClass.h"
#include "script/bind/Host.h"
#include "script/bind/ReportText.h"

#include <string>

namespace kxbind {

namespace {

// A bound class by its script name ("kx.gui.CWidget"), any other by its C++ name. A class is filed under the
// name of its class record type (ClassKey).
std::string ClassName(const CHost* host, const std::type_info& type)
{
    const std::string& native = i::TypeKey(type).Name();
    if (host)
        if (const i::GenericClass* cls = host->FindGenericClassByTypeName("kxbind::i::ClassRecord<" + native + ">"))
            return std::string(cls->GetFullName().View());
    return native;
}

} // namespace

void ReportObjectClass(const char* use, const std::type_info& given, const std::type_info& expected)
{
    lua_State* calling = CHost::GetCallingState();
    CHost* host = calling ? &CHost::ForState(calling) : CHost::GetCurrentHost();
    const std::string text = std::string(use) + " is a " + ClassName(host, given) + ", not a " +
                             ClassName(host, expected) + ".\n" + i::CalledFromLine(calling);
    if (host && calling)
        host->Error("%s", text.c_str());
    else
        KX_LOG("lua", kx::diag::LogError, "%s", text.c_str());
}

} // namespace kxbind
