/*
 * A small printf-like formatter for UTF-16 text, followed by helpers that write single values as
 * narrow text. Both format functions build a Sink, over a fixed buffer or a growing string, and
 * hand it to Run, which parses the format and takes the arguments in order. Numbers go through
 * snprintf into small local arrays and are then widened. Most value helpers and the identifier
 * maker share one buffer per thread, so a result must be used or copied before the next of these
 * calls on that thread.
 */
#include "core/text/TextFormat.h"

#include "core/misc/Color.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kx::misc {

namespace {

// Widths and precisions come from data: keep them to sizes that cannot exhaust memory.
constexpr unsigned kMaxWidth = 1024;
constexpr unsigned kMaxPrecision = 99;

// Writes to the buffer when there is one, else to the string, so one of the two must be given.
// Units past the limit are dropped silently, which lets Run write without checking for room.
class Sink {
public:
    // limit: the most units that may be written; SIZE_MAX for a growing string.
    Sink(char16_t* buffer, std::u16string* text, size_t limit) : m_buffer(buffer), m_text(text), m_limit(limit) {}

    bool Full() const { return m_count >= m_limit; }
    void Put(char16_t c)
    {
        if (Full())
            return;
        if (m_buffer)
            m_buffer[m_count] = c;
        else
            m_text->push_back(c);
        ++m_count;
    }
    void Put(std::u16string_view s)
    {
        for (char16_t c : s)
            Put(c);
    }
    void PutAscii(std::string_view s)
    {
        // The step through unsigned char keeps a byte above 0x7F from being sign-extended into a
        // wrong unit.
        for (char c : s)
            Put(static_cast<char16_t>(static_cast<unsigned char>(c)));
    }
    void Pad(size_t n, char16_t c)
    {
        for (size_t i = 0; i < n && !Full(); ++i)
            Put(c);
    }
    size_t Count() const { return m_count; }

private:
    char16_t* m_buffer;
    std::u16string* m_text;
    size_t m_limit;
    // Both the next index in the buffer and the length reported to the caller.
    size_t m_count = 0;
};

// For numeric arguments only; Run sorts out texts first. Floats are clamped before the cast, since
// converting a double outside the int range is undefined in C++.
int32_t ToInt32(const FormatArg& arg)
{
    if (arg.GetKind() == FormatArg::Kind::Int)
        return static_cast<int32_t>(arg.GetInt());
    const double f = arg.GetFloat();
    // False only for NaN, which passes neither range check below and must not reach the cast.
    if (!(f == f))
        return 0;
    if (f >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (f <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    // Drops the fraction towards zero: -2.7 gives -2.
    return static_cast<int32_t>(f);
}

// A conversion is "%", an optional 0, a width, "." with a precision, one "l" and a letter. An
// argument of the wrong kind or a missing one writes nothing, and the text after it goes on.
void Run(Sink& out, std::u16string_view format, std::span<const FormatArg> args)
{
    size_t next = 0;
    const size_t n = format.size();
    size_t i = 0;
    while (i < n && !out.Full()) {
        const char16_t c = format[i++];
        if (c != u'%') {
            out.Put(c);
            continue;
        }
        if (i < n && format[i] == u'%') {
            out.Put(u'%');
            ++i;
            continue;
        }
        bool zero = false;
        unsigned width = 0, precision = 0;
        bool hasPrecision = false;
        // Only the first 0 is the flag; the digits after it are the width, so "%08d" means zero
        // padding to 8.
        if (i < n && format[i] == u'0') {
            zero = true;
            ++i;
        }
        while (i < n && format[i] >= u'0' && format[i] <= u'9') {
            // Limiting at each digit also prevents overflow: the largest value before the limit is
            // 1024 * 10 + 9.
            width = std::min(kMaxWidth, width * 10 + unsigned(format[i] - u'0'));
            ++i;
        }
        if (i < n && format[i] == u'.') {
            hasPrecision = true;
            ++i;
            while (i < n && format[i] >= u'0' && format[i] <= u'9') {
                precision = std::min(kMaxPrecision, precision * 10 + unsigned(format[i] - u'0'));
                ++i;
            }
        }
        // A length mark is accepted and ignored, as the kind of the argument decides how it is
        // read.
        if (i < n && format[i] == u'l')
            ++i;
        if (i >= n)
            return; // the format ends inside a conversion
        const char16_t letter = format[i++];
        if (letter != u's' && letter != u'i' && letter != u'd' && letter != u'u' && letter != u'x' && letter != u'c' &&
            letter != u'f') {
            // An unknown letter is written without its "%" and width and uses up no argument:
            // "%5q" gives "q".
            out.Put(letter);
            continue;
        }
        if (next >= args.size())
            continue;
        // The argument is taken before its kind is checked, so a mismatch does not shift the
        // arguments of later conversions.
        const FormatArg& arg = args[next++];
        const bool numeric = arg.GetKind() != FormatArg::Kind::Text;
        switch (letter) {
        case u's': {
            if (numeric)
                break;
            const std::u16string_view text = arg.GetText();
            // The width is a minimum: shorter text is aligned to the right, longer text is written
            // in full.
            if (text.size() < width)
                out.Pad(width - text.size(), u' ');
            out.Put(text);
            break;
        }
        case u'c': {
            // One UTF-16 unit; the zero unit would end the text early, so it writes nothing.
            if (numeric && ToInt32(arg) != 0) {
                if (width > 1)
                    out.Pad(width - 1, u' ');
                out.Put(static_cast<char16_t>(ToInt32(arg)));
            }
            break;
        }
        case u'i':
        case u'd':
        case u'u':
        case u'x': {
            if (!numeric)
                break;
            char digits[24];
            const int32_t v = ToInt32(arg);
            // "u" and "x" show the 32-bit pattern without a sign, so -1 gives 4294967295 and
            // ffffffff.
            const char* conversion = letter == u'u' ? "%u" : letter == u'x' ? "%x" : nullptr;
            const int len = conversion ? std::snprintf(digits, sizeof digits, conversion, static_cast<uint32_t>(v))
                                       : std::snprintf(digits, sizeof digits, "%d", v);
            std::string_view text(digits, static_cast<size_t>(len));
            if (text.size() < width) {
                if (zero) {
                    // Zeros go after the sign, as the standard conversion places them.
                    if (text[0] == '-') {
                        // "%05d" with -42: the sign is written first, "42" remains, and 5 - 2 - 1
                        // = 2 zeros give "-0042".
                        out.Put(u'-');
                        text.remove_prefix(1);
                        out.Pad(width - text.size() - 1, u'0');
                    } else {
                        out.Pad(width - text.size(), u'0');
                    }
                } else {
                    out.Pad(width - text.size(), u' ');
                }
            }
            out.PutAscii(text);
            break;
        }
        case u'f': {
            if (!numeric)
                break;
            // An integer is accepted here as well and widened, so "%.2f" with 3 gives "3.00".
            const double v = arg.GetKind() == FormatArg::Kind::Float ? arg.GetFloat() : double(arg.GetInt());
            char conversion[32];
            // The format for snprintf is put together from the parsed parts: "%08.2f" is rebuilt
            // as it was. The limits on width and precision keep it well within 32 characters.
            if (hasPrecision)
                std::snprintf(conversion, sizeof conversion, "%%%s%u.%uf", zero ? "0" : "", width, precision);
            else
                std::snprintf(conversion, sizeof conversion, "%%%s%uf", zero ? "0" : "", width);
            // The conversion result is limited to 31 characters.
            char result[32];
            const int len = std::snprintf(result, sizeof result, conversion, v);
            // snprintf returns the length the full text would have had, such as 40 for a width of
            // 40, so it is limited to the 31 characters really stored.
            if (len > 0)
                out.PutAscii(std::string_view(result, std::min<size_t>(size_t(len), sizeof result - 1)));
            break;
        }
        }
    }
}

thread_local char g_valueText[64];

} // namespace

// Returns the units written, without the terminating zero. With no buffer or no capacity nothing
// is written, not even the zero.
size_t FormatWide(char16_t* buffer, size_t capacity, std::u16string_view format, std::span<const FormatArg> args)
{
    if (capacity == 0 || !buffer)
        return 0;
    // One unit is held back, so the zero written at Count() always fits.
    Sink out(buffer, nullptr, capacity - 1);
    Run(out, format, args);
    buffer[out.Count()] = 0;
    return out.Count();
}

std::u16string FormatWideString(std::u16string_view format, std::span<const FormatArg> args)
{
    std::u16string text;
    // With this limit the sink never counts as full in practice; the string simply grows.
    Sink out(nullptr, &text, std::numeric_limits<size_t>::max());
    Run(out, format, args);
    return text;
}

int DecimalsFor(float x)
{
    // Whole numbers leave 0 and so get no decimals. Infinity minus itself is NaN, which differs
    // from 0 and gives 3, harmless since printf ignores the precision there.
    const float f = (x - std::trunc(x)) * 1000.0f;
    // Float quotients: any fraction that survives the scaling gives 3.
    if (f / 100 != 0)
        return 3;
    if (f / 10 != 0)
        return 2;
    if (f != 0)
        return 1;
    return 0;
}

// 2 gives "2" and 2.5 gives "2.500".
const char* FloatToString(float value)
{
    std::snprintf(g_valueText, sizeof g_valueText, "%.*f", DecimalsFor(value), double(value));
    return g_valueText;
}

const char* IntToString(int value)
{
    std::snprintf(g_valueText, sizeof g_valueText, "%d", value);
    return g_valueText;
}

// Each part chooses its own decimals: (1, 2.5) gives "1 2.500".
const char* VectorToString(const Vector<float>& value)
{
    std::snprintf(g_valueText, sizeof g_valueText, "%.*f %.*f", DecimalsFor(value.X), double(value.X),
                  DecimalsFor(value.Y), double(value.Y));
    return g_valueText;
}

const char* ColorToString(const kx::graphics::Color& value)
{
    // Alpha takes the top byte, then red, green and blue. Components must lie in 0 to 255, as a
    // larger one would spill into its neighbour's bits. Opaque black, 0xFF000000, is printed as
    // -16777216 because the number is signed.
    const uint32_t packed = (uint32_t(uint16_t(value.a)) << 24) | (uint32_t(uint16_t(value.r)) << 16) |
                            (uint32_t(uint16_t(value.g)) << 8) | uint32_t(uint16_t(value.b));
    std::snprintf(g_valueText, sizeof g_valueText, "%d", static_cast<int32_t>(packed));
    return g_valueText;
}

// These are literals: they stay valid and leave the shared buffer alone.
const char* BoolToString(bool value) { return value ? "true" : "false"; }

// Gives 32 lowercase hex digits without hyphens, in the shared buffer, so a caller that keeps the
// identifier has to copy it.
const char* CreateGuidString()
{
    unsigned char bytes[16] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        // The call may return fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what it already has.
        const ssize_t r = getrandom(bytes + got, sizeof bytes - got, 0);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += size_t(r);
    }
    if (got < sizeof bytes) {
        // Without the system's randomness (a kernel without the call), the clock and a count of the identifiers
        // made stand in: two made one after the other must still differ, as a profile is known by its own.
        static std::atomic<uint64_t> made{0};
        // The atomic count gives each call its own number, even across threads, so two calls that
        // read the same clock values still start from different mixes.
        uint64_t mix = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                       (uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) << 1) ^ ++made;
        // Only the bytes still missing are filled; random ones already received are kept.
        for (size_t i = got; i < sizeof bytes; ++i) {
            // splitmix64's steps: every bit of the count and the clocks reaches every byte.
            mix += 0x9E3779B97F4A7C15ull;
            uint64_t z = mix;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            bytes[i] ^= static_cast<unsigned char>(z ^ (z >> 31));
        }
    }
    // Version 4 layout: random apart from the version and variant bits. Every byte is written in two digits: the text
    // is as long for every identifier, so that two identifiers never read alike.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10, so 0xFF becomes 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    int len = 0;
    for (const unsigned char byte : bytes)
        len += std::snprintf(g_valueText + len, sizeof g_valueText - size_t(len), "%02x", byte);
    return g_valueText;
}

const char16_t* GetFrameworkVersion() { return u"Corvell Framework Library 1.2.3:11719 (branches)"; }

int ParseFlags(const char*) { return 0; }

} // namespace kx::misc
