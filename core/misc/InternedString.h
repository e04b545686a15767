#pragma once
// Handle to a shared, never-freed copy of a narrow text. Equal texts share one copy, so names of settings
// groups, values and declarations cost one pointer each. Main thread only: the table takes no lock.

#include "core/text/String.h"

#include <string_view>

namespace kx::misc {

class InternedString {
public:
    // The interned empty text.
    InternedString();
    explicit InternedString(std::string_view text);
    InternedString(const char* text) : InternedString(std::string_view(text ? text : "")) {}
    template <unsigned N>
    InternedString(const kx::String<char, N>& text) : InternedString(text.view())
    {
    }

    const char* c_str() const { return reinterpret_cast<const char*>(m_record + 1); }
    size_t length() const { return m_record->length; }
    bool empty() const { return m_record->length == 0; }
    uint16_t GetHash() const { return m_record->hash; }
    std::string_view view() const { return {c_str(), length()}; }

    int CompareChars(const InternedString& other) const;

    // One copy per text: handles are equal exactly when they share it.
    bool operator==(const InternedString& other) const { return m_record == other.m_record; }
    bool operator!=(const InternedString& other) const { return m_record != other.m_record; }
    bool operator<(const InternedString& other) const { return CompareChars(other) < 0; }

    // Same rule as kx::String equality: length, then hash, then characters.
    template <unsigned N>
    bool operator==(const kx::String<char, N>& other) const
    {
        return length() == other.length() && GetHash() == other.GetHash() &&
               std::memcmp(c_str(), other.c_str(), length()) == 0;
    }

private:
    // Header laid out as in kx::String, followed by length + 1 characters; capacity holds length + 1.
    const kx::detail::StringHeader* m_record;
};

} // namespace kx::misc
