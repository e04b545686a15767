#pragma once
// A key text and its expansion through the string table.

#include <string>

namespace kx::misc {

class CLocalString {
public:
    CLocalString() = default;
    explicit CLocalString(const std::u16string& key) { SetKey(key); }

    // By value: a key made for this string (a converted setting) is taken over instead of copied.
    void SetKey(std::u16string key);
    const std::u16string& GetKey() const { return m_key; }
    const char16_t* c_str() const { return m_text.c_str(); }
    const std::u16string& GetText() const { return m_text; }

private:
    std::u16string m_key;
    std::u16string m_text;
};

} // namespace kx::misc
