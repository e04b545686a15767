#pragma once
// Fixed-capacity string: an 8-byte header and N characters kept inline, copied bytewise. The layout is
// stored byte for byte inside binary images, so field order and widths must not change.
// Text that does not fit is cut to N - 1 characters (and logged once per process) instead of overflowing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kx {

namespace detail {

struct StringHeader {
    uint16_t length = 0;
    uint16_t capacity = 0;
    uint16_t hash = 0; // 0: not computed yet
    uint16_t reserved = 0;
};
static_assert(sizeof(StringHeader) == 8);

// Shared routines: every String<CharT, N> forwards here with its character size (1 or 2).
uint16_t StringHash(const void* chars, size_t length, size_t charSize);
void StringAssign(StringHeader& h, void* chars, size_t capacity, const void* src, size_t count, size_t charSize);
void StringAppend(StringHeader& h, void* chars, size_t capacity, const void* src, size_t count, size_t charSize);
int StringCompareChars(const void* chars, size_t length, const void* other, size_t otherLength, size_t charSize);
bool StringEquals(StringHeader& a, const void* aChars, StringHeader& b, const void* bChars, size_t charSize);
long StringFind(const void* chars, size_t length, const void* needle, size_t needleLength, size_t start,
                size_t charSize);

template <class CharT>
size_t ZeroTerminatedLength(const CharT* s)
{
    return s ? std::char_traits<CharT>::length(s) : 0;
}

} // namespace detail

template <class CharT, unsigned N>
class String {
    static_assert(sizeof(CharT) == 1 || sizeof(CharT) == 2, "narrow or UTF-16 characters only");
    static_assert(N >= 1 && N <= 65535);

public:
    static constexpr unsigned Capacity = N;

    String() { Init(); }
    String(const CharT* text)
    {
        Init();
        *this = text;
    }
    String(const CharT* text, size_t count)
    {
        Init();
        detail::StringAssign(m_header, m_chars, N, text, count, sizeof(CharT));
    }
    String(std::basic_string_view<CharT> text) : String(text.data(), text.size()) {}

    String& operator=(const CharT* text)
    {
        detail::StringAssign(m_header, m_chars, N, text, detail::ZeroTerminatedLength(text), sizeof(CharT));
        return *this;
    }
    // In place, with no temporary to copy (text may hold zeros).
    String& Assign(std::basic_string_view<CharT> text)
    {
        detail::StringAssign(m_header, m_chars, N, text.data(), text.size(), sizeof(CharT));
        return *this;
    }

    void Clear()
    {
        m_header.length = 0;
        m_header.hash = 0;
        m_chars[0] = 0;
    }

    template <unsigned M>
    String& Append(const String<CharT, M>& other)
    {
        detail::StringAppend(m_header, m_chars, N, other.c_str(), other.length(), sizeof(CharT));
        return *this;
    }

    // strcmp-like on unsigned characters: -1, 0 or 1.
    int CompareChars(const CharT* text) const
    {
        return detail::StringCompareChars(m_chars, m_header.length, text, detail::ZeroTerminatedLength(text),
                                          sizeof(CharT));
    }
    template <unsigned M>
    int CompareChars(const String<CharT, M>& other) const
    {
        return detail::StringCompareChars(m_chars, m_header.length, other.c_str(), other.length(), sizeof(CharT));
    }

    // Index of the first match at or after start, counted from the beginning of the text; -1 when absent.
    long Find(const CharT* needle, size_t start = 0) const
    {
        return detail::StringFind(m_chars, m_header.length, needle, detail::ZeroTerminatedLength(needle), start,
                                  sizeof(CharT));
    }

    uint16_t UpdateHash() const
    {
        m_header.hash = detail::StringHash(m_chars, m_header.length, sizeof(CharT));
        return m_header.hash;
    }
    uint16_t GetHash() const { return m_header.hash ? m_header.hash : UpdateHash(); }
    // The raw field: 0 until a hash has been computed for the current text.
    uint16_t CachedHash() const { return m_header.hash; }

    const CharT* c_str() const { return m_chars; }
    size_t length() const { return m_header.length; }
    bool empty() const { return m_header.length == 0; }
    std::basic_string_view<CharT> view() const { return {m_chars, m_header.length}; }

    // Equal lengths, then equal hashes (computed and cached on both sides when missing), then equal characters.
    template <unsigned M>
    bool operator==(const String<CharT, M>& other) const
    {
        return detail::StringEquals(m_header, m_chars, other.Header(), other.c_str(), sizeof(CharT));
    }
    template <unsigned M>
    bool operator!=(const String<CharT, M>& other) const
    {
        return !(*this == other);
    }

    detail::StringHeader& Header() const { return m_header; }

private:
    void Init()
    {
        m_header = {};
        m_header.capacity = N;
        m_chars[0] = 0;
    }

    // The hash is a cache: comparing const values may fill it in.
    mutable detail::StringHeader m_header;
    CharT m_chars[N];
};

template <class CharT, unsigned N, unsigned M>
bool operator<(const String<CharT, N>& a, const String<CharT, M>& b)
{
    return a.CompareChars(b) < 0;
}

// The capacities in use, under the names scripts know them by.
using StringA24 = String<char, 24>;
using StringA32 = String<char, 32>;
using StringA40 = String<char, 40>;
using StringA56 = String<char, 56>;
using StringA88 = String<char, 88>;
using StringA112 = String<char, 112>;
using StringA120 = String<char, 120>;
using StringW28 = String<char16_t, 28>;
using StringW60 = String<char16_t, 60>;
using StringW124 = String<char16_t, 124>;

} // namespace kx
