#pragma once
// Whether a document is whole and holds nothing but what the engine's XML writer writes (CXmlWriter with
// CXmlElement): the declaration, one element with attributes and child elements, end tags that close what they
// name, comments and blanks, and in values only the five named entities and character references. The reader
// (XmlReader.h) takes far more on purpose: content files cut short or hand-edited keep what they hold. A file the
// game wrote itself and reads back as the player's data (saves, options) that is not whole was cut or altered, and
// a document type, an entity declaration, a CDATA section or an entity of its own is nothing the writer makes.

#include <string>
#include <string_view>

namespace kx::misc {

// What is wrong, with its line ("ends early: <profile> is not closed at line 3"); empty when the document is whole
// and within the writer's forms.
std::string WrittenDocumentProblem(std::string_view document);

} // namespace kx::misc
