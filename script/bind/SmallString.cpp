/*
 * Keeps short texts in place and longer ones in an owned heap buffer, with m_length alone telling
 * which form is live. Assign writes either form but frees nothing, so a string already holding
 * text needs Release first.
 */
#include "script/bind/SmallString.h"

#include <cstring>
#include <string>

namespace kxbind::i {

SmallString::SmallString(const char* text)
{
    m_inline[0] = '\0';
    Assign(text ? std::string_view(text) : std::string_view());
}

SmallString::SmallString(std::string_view text)
{
    m_inline[0] = '\0';
    Assign(text);
}

SmallString& SmallString::operator=(const SmallString& other)
{
    if (this != &other) {
        std::string copy(other.View()); // other may alias our heap buffer through a substring
        Release();
        Assign(copy);
    }
    return *this;
}

SmallString::~SmallString() { Release(); }

// Valid only while IsHeap() holds; memcpy is used because m_inline need not be aligned for a
// pointer.
char* SmallString::HeapPointer() const
{
    char* p;
    std::memcpy(&p, m_inline, sizeof p);
    return p;
}

void SmallString::Assign(std::string_view text)
{
    // Longer texts are cut: the length field is 16 bits.
    const size_t n = text.size() > kMaxLength ? kMaxLength : text.size();
    m_length = static_cast<uint16_t>(n);
    // 13 characters and their zero fill the 14 inline bytes; a text of 14 takes a heap buffer of
    // 15.
    if (n > kInlineCapacity) {
        char* heap = new char[n + 1];
        std::memcpy(heap, text.data(), n);
        heap[n] = '\0';
        std::memcpy(m_inline, &heap, sizeof heap);
    } else {
        std::memcpy(m_inline, text.data(), n);
        m_inline[n] = '\0';
    }
}

void SmallString::Release()
{
    if (IsHeap())
        delete[] HeapPointer();
    // With the length at zero IsHeap() is false, so a second Release deletes nothing.
    m_length = 0;
    m_inline[0] = '\0';
}

SmallString SmallString::operator+(const SmallString& other) const
{
    std::string joined(View());
    joined += other.View();
    return SmallString(std::string_view(joined));
}

// A null other adds nothing; a joined text over kMaxLength is cut by Assign.
SmallString SmallString::operator+(const char* other) const
{
    std::string joined(View());
    joined += other ? other : "";
    return SmallString(std::string_view(joined));
}

} // namespace kxbind::i
