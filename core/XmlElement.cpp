/*
 * Writes an element to the shared writer as its object lives: the constructor leaves the start tag
 * open, Attr adds to it, and Flush or the destructor ends it. The order of calls is the order of
 * the text, so attributes go before the first child, and a child must end before its parent does.
 */
#include "core/XmlElement.h"

#include "core/XmlWriter.h"

namespace kx::misc {

CXmlElement::CXmlElement(CXmlWriter& writer, const char* name) : m_name(name ? name : ""), m_writer(&writer)
{
    m_writer->Write("<");
    m_writer->Write(m_name.c_str());
    m_writer->Write(" ");
}

CXmlElement::CXmlElement(CXmlElement& parent, const char* name) : m_name(name ? name : ""), m_writer(parent.m_writer)
{
    // Only the first child closes the parent's start tag; m_hasContent then makes Flush write an
    // end tag instead of "/>".
    if (!parent.m_hasContent) {
        m_writer->Write(">\n");
        parent.m_hasContent = true;
    }
    m_writer->Write("<");
    m_writer->Write(m_name.c_str());
    m_writer->Write(" ");
}

CXmlElement::~CXmlElement()
{
    Flush();
}

void CXmlElement::Attr(const char* name, const char* value)
{
    m_writer->Write(name);
    m_writer->Write("=\"");
    m_writer->Write(value);
    m_writer->Write("\" ");
}

void CXmlElement::Attr(const char* name, std::u16string_view value)
{
    m_writer->Write(name);
    m_writer->Write("=\"");
    m_writer->Write(value);
    m_writer->Write("\" ");
}

void CXmlElement::Flush()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_hasContent) {
        m_writer->Write("</");
        m_writer->Write(m_name.c_str());
        m_writer->Write(">\n");
    } else {
        m_writer->Write("/>\n");
    }
}

} // namespace kx::misc
