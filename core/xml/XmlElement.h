#pragma once
// One element written into a CXmlWriter. Elements are created and destroyed in nesting order: a child's
// creation finishes the parent's start tag, and Flush (or the destructor) writes the end.

#include "core/lifetime/LivePtr.h"

#include <string>
#include <string_view>

namespace kx::misc {

class CXmlWriter;

class CXmlElement {
public:
    // A top element: "<name ".
    CXmlElement(CXmlWriter& writer, const char* name);
    // A child: finishes the parent's start tag with ">" and a line end when this is its first child.
    CXmlElement(CXmlElement& parent, const char* name);
    ~CXmlElement();
    CXmlElement(const CXmlElement&) = delete;
    CXmlElement& operator=(const CXmlElement&) = delete;

    // name="value" and a blank. The narrow value is written as it is (the caller escapes it); the wide
    // value is escaped UTF-8.
    void Attr(const char* name, const char* value);
    void Attr(const char* name, std::u16string_view value);
    // Once only: "</name>" after children, else "/>"; each followed by a line end.
    void Flush();

private:
    // Null when the writer no longer exists.
    CXmlWriter* Out() const;

    std::string m_name;
    bool m_hasContent = false;
    bool m_closed = false;
    CLivePtr<CXmlWriter> m_writer;
};

} // namespace kx::misc
