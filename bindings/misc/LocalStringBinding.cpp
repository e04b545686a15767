// kx.misc.CLocalString: a key resolved through the engine's string table when it is made.

#include "bindings/misc/MiscBinder.h"
#include "core/text/LocalString.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;

void DeclareLocalString(NamespaceDeclaration& scope)
{
    using kx::misc::CLocalString;
    ClassDeclaration<CLocalString> cls("CLocalString");
    cls.Ctor<>()
        .Ctor<const std::u16string&>()
        .Ctor<const CLocalString&>(nullptr, true)
        .Method("c_str", &CLocalString::c_str);
    scope.AddClass(cls);
}

} // namespace kx::bindings
