#pragma once
// Small text helpers: the wide formatter for formats that come from data, and the value texts that the
// XML writers store as attribute values.

#include "core/misc/Vector.h"
#include "core/text/FormatArg.h"

#include <initializer_list>
#include <span>
#include <string>

namespace kx::graphics {
struct Color;
}

namespace kx::misc {

// Formats into buffer (capacity units, terminator included) and returns the units written.
// Conversions: %% %s %i %d %u %x %c %f with an optional 0 flag, width, .precision and an ignored l.
// A conversion whose argument is missing or of another kind writes nothing (and consumes that argument);
// an unknown letter is written as itself.
size_t FormatWide(char16_t* buffer, size_t capacity, std::u16string_view format, std::span<const FormatArg> args);
inline size_t FormatWide(char16_t* buffer, size_t capacity, std::u16string_view format,
                         std::initializer_list<FormatArg> args)
{
    return FormatWide(buffer, capacity, format, std::span<const FormatArg>(args.begin(), args.size()));
}
// The same rules, without a capacity, into a growing string.
std::u16string FormatWideString(std::u16string_view format, std::span<const FormatArg> args);
inline std::u16string FormatWideString(std::u16string_view format, std::initializer_list<FormatArg> args)
{
    return FormatWideString(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// 3 when x has a fractional part (to the thousandth), else 0.
int DecimalsFor(float x);

// These return one shared buffer that the next call overwrites.
const char* FloatToString(float value);
const char* IntToString(int value);
const char* VectorToString(const Vector<float>& value);
const char* ColorToString(const kx::graphics::Color& value);
// A constant text, not the shared buffer.
const char* BoolToString(bool value);

// Random identifier for profiles and saves: 32 lower-case hexadecimal characters, two for each of its 16 bytes (those
// written before were 11 to 32 long, each part without its leading zeros, and are read as they are).
const char* CreateGuidString();
const char16_t* GetFrameworkVersion();
// Resource declarations store "flags" but no flag is defined yet.
int ParseFlags(const char* text);

} // namespace kx::misc
