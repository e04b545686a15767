// kx.core.CSettings: a settings root that loads XML files, usable wherever a CSettingsGroup is expected.

#include "bindings/core/CoreBinder.h"
#include "core/settings/Settings.h"
#include "script/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using kx::core::CSettings;

CSettings* CreateSettingsFromScript() { return new CSettings(); }

} // namespace

void DeclareSettings(NamespaceDeclaration& scope)
{
    using G = kx::core::CSettingsGroup;
    ClassDeclaration<CSettings> cls("CSettings");
    cls.UpCast<G>(+[](void* p) -> void* { return static_cast<G*>(static_cast<CSettings*>(p)); })
        .Factory<&CreateSettingsFromScript>()
        .Method("LoadXml", &CSettings::LoadXml)
        .Method("LoadXmlDirect", &CSettings::LoadXmlDirect);
    scope.AddClass(cls);
}

} // namespace kx::bindings
