/*
 * Streams an element's markup to the writer as the calls arrive, with nothing held back for later.
 * The start tag stays unfinished after construction so that attributes can follow; the first child
 * or Flush finishes it, so attributes must come before children. Children must be flushed before
 * their parent.
 */
#include "core/xml/XmlElement.h"

#include "core/xml/XmlWriter.h"

namespace kx::misc {

CXmlElement::CXmlElement(CXmlWriter& writer, const char* name) : m_name(name ? name : ""), m_writer(&writer)
{
    writer.Write("<");
    writer.Write(m_name.c_str());
    writer.Write(" ");
}

CXmlElement::CXmlElement(CXmlElement& parent, const char* name) : m_name(name ? name : ""), m_writer(parent.m_writer)
{
    CXmlWriter* out = Out();
    if (!out) {
        m_closed = true;
        return;
    }
    if (!parent.m_hasContent) {
        out->Write(">\n");
        // Keeps later children from finishing the tag again and makes the parent's Flush write
        // "</name>".
        parent.m_hasContent = true;
    }
    out->Write("<");
    out->Write(m_name.c_str());
    out->Write(" ");
}

CXmlElement::~CXmlElement() { Flush(); }

CXmlWriter* CXmlElement::Out() const { return m_writer.Get(); }

void CXmlElement::Attr(const char* name, const char* value)
{
    if (CXmlWriter* out = Out()) {
        out->Write(name);
        out->Write("=\"");
        out->Write(value);
        out->Write("\" ");
    }
}

void CXmlElement::Attr(const char* name, std::u16string_view value)
{
    if (CXmlWriter* out = Out()) {
        out->Write(name);
        out->Write("=\"");
        out->Write(value);
        out->Write("\" ");
    }
}

void CXmlElement::Flush()
{
    if (m_closed)
        return;
    // Set before writing, so the destructor adds no second end after an explicit Flush.
    m_closed = true;
    CXmlWriter* out = Out();
    if (!out)
        return;
    if (m_hasContent) {
        out->Write("</");
        out->Write(m_name.c_str());
        out->Write(">\n");
    } else {
        out->Write("/>\n");
    }
}

} // namespace kx::misc
