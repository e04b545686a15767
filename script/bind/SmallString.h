#pragma once
// The string of the declaration layer: names and signature texts. Up to 13 characters live inline;
// longer texts (at most 65,535 characters) go to a heap buffer whose pointer reuses the inline bytes.

#include <cstdint>
#include <string_view>

namespace kxbind::i {

class SmallString {
public:
    static constexpr uint16_t kMaxLength = 0xFFFF;

    SmallString() { m_inline[0] = '\0'; }
    SmallString(const char* text);
    SmallString(std::string_view text);
    SmallString(const SmallString& other) : SmallString(other.View()) {}
    SmallString& operator=(const SmallString& other);
    ~SmallString();

    const char* c_str() const { return IsHeap() ? HeapPointer() : m_inline; }
    uint16_t size() const { return m_length; }
    bool empty() const { return m_length == 0; }
    std::string_view View() const { return {c_str(), m_length}; }

    SmallString operator+(const SmallString& other) const;
    SmallString operator+(const char* other) const;
    bool operator==(const SmallString& other) const { return View() == other.View(); }
    bool operator<(const SmallString& other) const { return View() < other.View(); }

private:
    static constexpr uint16_t kInlineCapacity = 13;
    bool IsHeap() const { return m_length > kInlineCapacity; }
    char* HeapPointer() const;
    void Assign(std::string_view text);
    void Release();

    char m_inline[kInlineCapacity + 1];
    uint16_t m_length = 0;
};

} // namespace kxbind::i
