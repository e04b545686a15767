/*
 * Turns an int, float or bool into text with the shared conversion helpers and hands it to the
 * element's Attr, which adds the name and quotes.
 */
#include "core/xml/XmlAttributeWriters.h"

#include "core/text/TextFormat.h"
#include "core/xml/XmlElement.h"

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
