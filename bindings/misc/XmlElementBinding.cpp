// kx.misc.CXmlElement: one element of a CXmlWriter. Attribute values are escaped, so any script text
// keeps the document well formed; an element whose writer is gone writes nothing.

#include "bindings/misc/MiscBinder.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::Text;

namespace {

using kx::misc::CXmlElement;

void Attr(CXmlElement& element, Text<char> name, Text<char> value)
{
    element.Attr(name, kx::misc::EscapeXml(value.data).c_str());
}

} // namespace

void DeclareXmlElement(NamespaceDeclaration& scope)
{
    ClassDeclaration<CXmlElement> cls("CXmlElement");
    cls.Ctor<CXmlElement&, const char*>()
        .Ctor<kx::misc::CXmlWriter&, const char*>()
        .Method("Flush", &CXmlElement::Flush)
        .Function("Attr", &Attr);
    scope.AddClass(cls);
}

} // namespace kx::bindings
