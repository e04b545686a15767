#pragma once
// Conversions between the three text forms: narrow "ANSI" text (UTF-8 on this platform), UTF-8 and UTF-16.
// A converted text holds at most 65,534 units; a longer or unconvertible source gives an empty result.
// The source ends at its first zero unit, as a zero-terminated string would.

#include <cstdint>
#include <string>
#include <string_view>

namespace kx::misc {

inline constexpr size_t kMaxConvertedLength = 65534;

std::u16string ToWide(std::string_view ansi);
std::string ToAnsi(std::u16string_view wide);
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);
std::string Utf8ToAnsi(std::string_view utf8);
// The same as WideToUtf8 / Utf8ToWide without the length cap (the log and the texts that cross the
// platform layer take any length).
std::string WideToUtf8Uncapped(std::u16string_view wide);
std::u16string Utf8ToWideUncapped(std::string_view utf8);
// Text a script gave that the engine keeps (a profile's name, a step): the whole text, zero bytes as U+0000 and back,
// without the length cap. False, out untouched, when utf8 is not UTF-8 that would come back byte for byte.
bool Utf8ToWideWhole(std::string_view utf8, std::u16string& out);
std::string WideToUtf8Whole(std::u16string_view wide);
// ToWide over the whole text, each zero byte a zero unit; bytes that are not UTF-8 become U+FFFD as ToWide has them.
std::u16string ToWideWhole(std::string_view ansi);
// The UTF-8 bytes of one character (at most 0x10FFFF, not a surrogate) added to out.
void AppendUtf8(std::string& out, uint32_t character);

// The length (1 to 4) of the valid UTF-8 sequence that text begins with; 0 when it begins with none: a byte that
// leads nothing, a sequence cut short, an overlong form, a surrogate or a value past 0x10FFFF.
size_t Utf8SequenceAt(std::string_view text);
// The character a byte stands for in ISO-8859-1 or, with windows1252, in that code page (the five bytes it leaves
// undefined read as in ISO-8859-1).
uint32_t SingleByteCharacter(unsigned char byte, bool windows1252);

// Results live in one of 8 rotating buffers of 512 units per direction: valid until 8 more calls.
// Longer texts (a text over kMaxConvertedLength too) are cut at a character boundary to at most kMaxTempLength
// units, UTF-16 units for ToWideTemp, bytes of UTF-8 for ToAnsiTemp; cut, when given, says whether this one was.
inline constexpr size_t kMaxTempLength = 511;
const char16_t* ToWideTemp(std::string_view ansi, bool* cut = nullptr);
const char* ToAnsiTemp(std::u16string_view wide, bool* cut = nullptr);

// XML attribute/text escaping of narrow text; the W and A forms convert to UTF-8 first.
std::string EscapeXml(std::string_view text);
std::string EscapeXmlW(std::u16string_view text);
std::string EscapeXmlA(std::string_view ansi);

} // namespace kx::misc
