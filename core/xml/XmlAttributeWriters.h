#pragma once
// Attributes of the usual value types written into an XML element in the forms the settings readers read
// back: "%d", a float without decimals when whole and with three otherwise, "true" / "false".

namespace kx::misc {

class CXmlElement;

void XmlWriteIntAttribute(CXmlElement& element, const char* name, int value);
void XmlWriteFloatAttribute(CXmlElement& element, const char* name, float value);
void XmlWriteBoolAttribute(CXmlElement& element, const char* name, bool value);

} // namespace kx::misc
