// kx.core.CSettings: a settings root that loads XML files, usable wherever a CSettingsGroup is expected.

#include "bindings/core/CoreBinder.h"
#include "core/settings/Settings.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

namespace {

using kx::core::CSettings;

CSettings* CreateSettingsFromScript() { return new CSettings(); }

// Scripts load as the game's own optional readers do: the reader names a file's faults in the log.
bool LoadXml(CSettings& settings, const std::string& path) { return settings.LoadXml(path); }

} // namespace

void DeclareSettings(NamespaceDeclaration& scope)
{
    using G = kx::core::CSettingsGroup;
    ClassDeclaration<CSettings> cls("CSettings");
    cls.UpCast<G>(+[](void* p) -> void* { return static_cast<G*>(static_cast<CSettings*>(p)); })
        .Factory<&CreateSettingsFromScript>()
        .Function("LoadXml", &LoadXml)
        .Method("LoadXmlDirect", &CSettings::LoadXmlDirect);
    scope.AddClass(cls);
}

} // namespace kx::bindings
