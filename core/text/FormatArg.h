#pragma once
// One typed argument of the wide formatter. Formats come from data, so each conversion is checked
// against the argument actually supplied instead of being read through C varargs.

#include <cstdint>
#include <string>
#include <string_view>

namespace kx::misc {

class FormatArg {
public:
    enum class Kind { Int, Float, Text };

    FormatArg(int value) : m_kind(Kind::Int), m_int(value) {}
    FormatArg(long value) : m_kind(Kind::Int), m_int(value) {}
    FormatArg(long long value) : m_kind(Kind::Int), m_int(value) {}
    FormatArg(unsigned value) : m_kind(Kind::Int), m_int(value) {}
    FormatArg(unsigned long value) : m_kind(Kind::Int), m_int(static_cast<long long>(value)) {}
    FormatArg(double value) : m_kind(Kind::Float), m_float(value) {}
    FormatArg(float value) : m_kind(Kind::Float), m_float(value) {}
    // Text arguments are viewed, not copied: they must outlive the call.
    FormatArg(const char16_t* text) : m_kind(Kind::Text), m_text(text ? text : u"") {}
    FormatArg(std::u16string_view text) : m_kind(Kind::Text), m_text(text) {}
    FormatArg(const std::u16string& text) : m_kind(Kind::Text), m_text(text) {}

    Kind GetKind() const { return m_kind; }
    long long GetInt() const { return m_int; }
    double GetFloat() const { return m_float; }
    std::u16string_view GetText() const { return m_text; }

private:
    Kind m_kind;
    long long m_int = 0;
    double m_float = 0;
    std::u16string_view m_text;
};

} // namespace kx::misc
