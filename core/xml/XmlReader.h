#pragma once
// Callback-driven reader for the game's XML files. It builds no tree and copies nothing but values and texts that
// hold entities or letters to convert; it counts lines as it goes, so each element comes with the line of its start
// tag. Names are those XML 1.0 allows (letters, digits, "_", "-", ".", ":" and every letter beyond ASCII).
// Lenient about what the files do (unchecked "=", unmatched end-tag names, a start tag left unclosed), strict about
// the input's bounds: it never reads past size. What it reads past that is not well-formed it names in the log, with
// the document's source, line and column: an end tag that does not match the element it closes (read as that
// element's end: end tags close by count, as stored files rely on), a "<" inside an attribute value and an "&" that
// starts no entity (both kept as written). A document that ends early (inside an element, a tag, a comment) still
// returns true with what was read so far, and says so through endedEarly; so does one with an attribute value whose
// closing quote is followed by neither a blank nor the tag's end (id="cup hint="2": a quote inside the value, or one
// left out, which would shift every value after it), at that place. One with no declaration, nesting deeper than
// kXmlMaxDepth or closing more elements than it opened returns false (the notifications made so far stand). Either
// way problem, when given, says where: for a document that ends early, where the element, tag, value or comment left
// open began. An element left open in the middle of a document is found from the first end tag that names an element
// further out (the document's last element would be blamed otherwise). Values and texts come with the five named
// entities and character references decoded; a reference that names no character, or is not closed, is kept as
// written and named in the log.
//
// Values and texts reach the callbacks as UTF-8 whatever the declaration names (core/xml/XmlEncoding.h says how).
// Names are read as their bytes: in a single-byte file they are ASCII or unconverted.

#include <cstddef>
#include <string>
#include <string_view>

namespace kx::misc {

// The four characters XML takes as blanks between its parts.
inline bool IsXmlBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline constexpr int kXmlMaxDepth = 64;

// Points into the input, or into the reader's scratch buffer for decoded text (valid during the callback).
struct XmlSlice {
    const char* data = nullptr;
    size_t size = 0;
};

struct XmlStackEntry {
    XmlSlice name;
    // Free for the callbacks' per-element state; cleared when the element starts.
    void* user[3] = {};
    // Character content; data is null when the element has no usable text (it has children or comments).
    XmlSlice text;
    // The 1-based line of the element's start tag: loaders keep it for the reports they make later.
    int line = 0;
};

// Where and why reading stopped or ended early: what (null when it did neither), at a 1-based line and column
// (columns count bytes). name is the element left open (or the end tag that closes none) when the problem is one,
// pointing into the input; empty otherwise.
struct XmlProblem {
    const char* what = nullptr;
    int line = 0;
    int column = 0;
    XmlSlice name;
    bool endTag = false;
};

// The problem in words for a log line: "<b> at line 3, column 2 is not closed", "a comment not closed at line 3,
// column 3".
std::string DescribeXmlProblem(const XmlProblem& problem);

using XmlElementCallback = void (*)(void* user, XmlStackEntry* stack, int depth);
using XmlAttributeCallback = void (*)(void* user, XmlStackEntry* stack, int depth, XmlSlice name, XmlSlice value,
                                      bool utf8);
using XmlTextCallback = void (*)(void* user, XmlStackEntry* stack, int depth, bool utf8);

// Any callback may be null; the callbacks' utf8 is always true (every document is read into UTF-8). onText comes
// only for leaf elements, at their end tag; a decoded text carries a terminating zero that its size counts, a raw
// one does not. Names (of elements and attributes) always point into data, values and texts may not. source names
// the document in every line the reader logs (a file's path).
bool ParseXml(const char* data, size_t size, void* user, XmlElementCallback onElementStart,
              XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd, XmlElementCallback onElementEnd,
              XmlTextCallback onText, bool* endedEarly, XmlProblem* problem, std::string_view source);

// The reader's strict mode, for the files the game writes and reads back as the player's data (saves, options):
// what keeps the document from being whole and within what the engine's writer makes (CXmlWriter with
// CXmlElement: the declaration, one element with attributes and child elements, end tags that close what they name,
// comments and blanks, and in values and texts only the five named entities and character references), with its
// line ("ends early: <profile> is not closed at line 3"); empty when there is nothing. The lenient reading takes far
// more on purpose, so that content files cut short or hand-edited keep what they hold; one the game wrote itself
// that is not whole was cut or altered, and a document type, an entity declaration, a CDATA section, a processing
// instruction or an entity of its own is nothing the writer makes. Logs nothing: the caller says what it does.
std::string WrittenXmlProblem(std::string_view document);

// The strict reading above with the lenient reading's callbacks, so that the player's data is checked and read in one
// pass: empty when the document is whole and the writer's (the callbacks have then seen all of it), else what
// WrittenXmlProblem says (the callbacks have seen part of it). Logs nothing, and has no advice about encodings: the
// game's own files are UTF-8, and bytes that are not are read as written.
std::string ParseWrittenXml(std::string_view document, void* user, XmlElementCallback onElementStart,
                            XmlAttributeCallback onAttribute, XmlElementCallback onStartTagEnd,
                            XmlElementCallback onElementEnd, XmlTextCallback onText);

// How many documents the reader has run over in this process, in either mode: for the tests that a file is read once.
size_t XmlDocumentsRead();

} // namespace kx::misc
