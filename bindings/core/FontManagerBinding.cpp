// kx.core.CFontManager: declared fonts by name, and the name of a font the manager holds (a copy of a font
// is another object, so it has none).

#include "bindings/core/CoreBinder.h"
#include "graphics/text/FontManager.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareFontManager(NamespaceDeclaration& scope)
{
    using kx::core::CFontManager;
    using kx::graphics::CFont;
    ClassDeclaration<CFontManager> cls("CFontManager");
    cls.Function(
           "GetItem", +[](const CFontManager& m, const char* n) { return m.GetItem(n); })
        .Function(
            "GetItem", +[](CFontManager& m, const char* n) { return m.GetItem(n); })
        .Function(
            "GetItemId", +[](const CFontManager& m, const CFont& f) { return m.GetItemId(&f); })
        .Function(
            "GetItemId", +[](CFontManager& m, const CFont& f) { return m.GetItemId(&f); });
    scope.AddClass(cls);
}

} // namespace kx::bindings
