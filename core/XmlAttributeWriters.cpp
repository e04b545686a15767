/*
 * Each function turns its value into text and passes it to CXmlElement::Attr, which writes it at
 * once, so call them before the element gets a child.
 */
#include "core/XmlAttributeWriters.h"

#include "core/XmlElement.h"
#include "core/misc/TextFormat.h"

namespace kx::misc {

void XmlWriteIntAttribute(CXmlElement& element, const char* name, int value) { element.Attr(name, IntToString(value)); }

void XmlWriteFloatAttribute(CXmlElement& element, const char* name, float value)
{
    element.Attr(name, FloatToString(value));
}

void XmlWriteBoolAttribute(CXmlElement& element, const char* name, bool value)
{
    element.Attr(name, BoolToString(value));
}

} // namespace kx::misc
