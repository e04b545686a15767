/*
 * Text moves between UTF-8 and UTF-16 through one decoder and one encoder, both of which stop at
 * the first zero unit. The capped, uncapped, "Whole" and temporary forms differ in the cap they
 * pass, in the substitute for lone surrogates and in how they treat zeros. The "Whole" forms split
 * the source at zeros and convert piece by piece, because the codecs would drop what follows one.
 * The temporary forms copy their result into a ring of buffers kept per thread, so their pointers
 * expire as later calls reuse the slots. Narrow text is taken as UTF-8 throughout, and the XML
 * escapes for the other forms convert to it first.
 */
#include "core/text/TextConversion.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kx::misc {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// A view without a zero comes back whole. Both codecs call this, so a caller that needs the text
// after a zero has to split the source itself.
template <class CharT>
std::basic_string_view<CharT> UpToZero(std::basic_string_view<CharT> s)
{
    const size_t zero = s.find(CharT(0));
    return zero == s.npos ? s : s.substr(0, zero);
}

std::u16string DecodeNonAscii(std::string_view in, size_t cap);

// Lenient decoder: each invalid or truncated sequence gives one replacement character.
inline std::u16string DecodeUtf8(std::string_view in, size_t cap = kMaxConvertedLength)
{
    // Plain ASCII (most names and labels) widens as it is, without the decoder: one look for its end, and the copy.
    const size_t most = std::min(in.size(), cap);
    size_t ascii = 0;
    // Subtracting 1 lets one comparison reject two cases: a zero byte wraps to 0xFF and 0x80
    // becomes 0x7F, while 0x01 to 0x7F land on 0x00 to 0x7E and pass.
    while (ascii < most && static_cast<unsigned char>(in[ascii] - 1) < 0x7F)
        ++ascii;
    // A scan stopped by the cap rather than by the text falls through to the full decoder, which
    // starts again from the first byte. With the default cap, 65,535 letters stop the scan at
    // 65,534 and come back empty.
    if (ascii == in.size() || in[ascii] == 0)
        return std::u16string(in.begin(), in.begin() + std::ptrdiff_t(ascii));
    return DecodeNonAscii(in, cap);
}

std::u16string DecodeNonAscii(std::string_view in, size_t cap)
{
    in = UpToZero(in);
    std::u16string out;
    // Enough for any input: a sequence of one to three bytes gives one unit, four bytes give two,
    // and a replacement uses up at least one byte.
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
        } else {
            // Stays 0 for a byte that cannot lead a sequence (a continuation byte, 0xC0, 0xC1 or
            // 0xF5 and above), which marks it invalid below.
            size_t need = 0;
            uint32_t cp = 0, min = 0;
            if (c >= 0xC2 && c <= 0xDF) {
                need = 1;
                cp = c & 0x1F;
                min = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                need = 2;
                cp = c & 0x0F;
                min = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                need = 3;
                cp = c & 0x07;
                min = 0x10000;
            }
            size_t j = 1;
            bool ok = need > 0;
            // On failure j is left at the byte that broke the sequence, so decoding resumes there
            // and does not swallow it. E2 82 41 stops with j = 2 and gives one U+FFFD, then "A".
            for (; ok && j <= need; ++j) {
                if (i + j >= in.size() || (static_cast<unsigned char>(in[i + j]) & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (static_cast<unsigned char>(in[i + j]) & 0x3F);
            }
            // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. Such a
            // sequence is complete, so it is skipped whole and gives a single replacement.
            if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                out.push_back(kReplacement);
                i += ok ? need + 1 : (j > 1 ? j : 1);
                continue;
            }
            i += need + 1;
            if (cp >= 0x10000) {
                // Above the basic plane the value is split into a surrogate pair: 0x1F600 leaves
                // 0xF600, whose top bits give D83D and whose low ten bits give DE00.
                cp -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
        if (out.size() > cap)
            return {};
    }
    return out;
}

// Unpaired surrogates have no encoding; they become the given substitute.
std::string EncodeUtf8(std::u16string_view in, std::string_view substitute, size_t cap = kMaxConvertedLength)
{
    in = UpToZero(in);
    std::string out;
    // Only a first guess, exact for ASCII; other text makes the string grow.
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        uint32_t cp = in[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            // The reverse of the split in the decoder: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
            // 0x1F600. The extra step of i then passes the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            out += substitute;
            continue;
        }
        AppendUtf8(out, cp);
        if (out.size() > cap)
            return {};
    }
    return out;
}

// A ring of eight buffers: each Store takes the next one, so a returned pointer holds its text
// until the eighth Store after it.
template <class CharT>
struct TempBuffers {
    // The extra unit is for the terminating zero.
    std::array<std::array<CharT, kMaxTempLength + 1>, 8> buffers{};
    unsigned next = 0;

    const CharT* Store(std::basic_string_view<CharT> text, bool* cut)
    {
        size_t n = std::min(text.size(), kMaxTempLength);
        if (cut)
            *cut = n < text.size();
        // Never leave half a character at the cut.
        if constexpr (sizeof(CharT) == 1) {
            // Steps back until the first dropped byte begins a character. With 510 letters and a
            // three-byte character, n starts at 511, on its second byte, and moves to 510, so the
            // character is dropped whole.
            if (n < text.size())
                while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
                    --n;
        } else {
            // A high surrogate as the last kept unit has lost its partner to the cut, so it goes
            // too.
            if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
                --n;
        }
        auto& buffer = buffers[next];
        next = (next + 1) % buffers.size();
        std::copy_n(text.data(), n, buffer.data());
        buffer[n] = 0;
        return buffer.data();
    }
};

} // namespace

// The value is not checked here: EncodeUtf8 has already paired or replaced surrogates before it
// calls this. For example, 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Unlike the decoder, this judges only the first sequence and replaces nothing. A zero byte counts
// as an ordinary character of length 1.
size_t Utf8SequenceAt(std::string_view text)
{
    if (text.empty())
        return 0;
    const unsigned char lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    // The second byte's range rules out overlong forms, surrogates and values past 0x10FFFF at once.
    unsigned char low = 0x80, high = 0xBF;
    size_t length = 0;
    // Only the second byte needs a special range: E0 80 is overlong, ED A0 would start a
    // surrogate, and F4 90 would pass 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    if (length == 0 || text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

uint32_t SingleByteCharacter(unsigned char byte, bool windows1252)
{
    static constexpr uint16_t k1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    // The two code pages differ only from 0x80 to 0x9F: 0x85 takes entry 5, 0x2026, while any
    // other byte is its own character number.
    return windows1252 && byte >= 0x80 && byte < 0xA0 ? k1252[byte - 0x80] : byte;
}

std::u16string Utf8ToWide(std::string_view utf8) { return DecodeUtf8(utf8); }

std::string WideToUtf8(std::u16string_view wide) { return EncodeUtf8(wide, "\xEF\xBF\xBD"); }

std::string WideToUtf8Uncapped(std::u16string_view wide) { return EncodeUtf8(wide, "\xEF\xBF\xBD", std::string::npos); }

std::u16string Utf8ToWideUncapped(std::string_view utf8) { return DecodeUtf8(utf8, std::u16string::npos); }

bool Utf8ToWideWhole(std::string_view utf8, std::u16string& out)
{
    // Built aside and moved into out only at the end, so that a failure halfway leaves out as it
    // was.
    std::u16string whole;
    for (size_t at = 0;;) {
        const size_t zero = std::min(utf8.find('\0', at), utf8.size());
        const std::string_view part = utf8.substr(at, zero - at);
        const std::u16string wide = DecodeUtf8(part, std::u16string::npos);
        // A byte that begins no character became U+FFFD, and two such texts would read back as one.
        if (EncodeUtf8(wide, "", std::string::npos) != part)
            return false;
        whole += wide;
        // The zero is added only when one was found, so "a" and a zero byte give two units, the
        // last piece being empty.
        if (zero == utf8.size())
            break;
        whole += u'\0';
        at = zero + 1;
    }
    out = std::move(whole);
    return true;
}

std::u16string ToWideWhole(std::string_view ansi)
{
    std::u16string whole;
    for (size_t at = 0;;) {
        const size_t zero = std::min(ansi.find('\0', at), ansi.size());
        whole += DecodeUtf8(ansi.substr(at, zero - at), std::u16string::npos);
        // The cap is applied to the joined text, with its zero units counted, and not to each
        // piece.
        if (zero == ansi.size())
            return whole.size() > kMaxConvertedLength ? std::u16string() : whole;
        whole += u'\0';
        at = zero + 1;
    }
}

// Lone surrogates become U+FFFD, so only well-formed UTF-16 comes back unchanged through
// Utf8ToWideWhole.
std::string WideToUtf8Whole(std::u16string_view wide)
{
    std::string whole;
    for (size_t at = 0;;) {
        const size_t zero = std::min(wide.find(u'\0', at), wide.size());
        whole += EncodeUtf8(wide.substr(at, zero - at), "\xEF\xBF\xBD", std::string::npos);
        if (zero == wide.size())
            return whole;
        whole += '\0';
        at = zero + 1;
    }
}

std::u16string ToWide(std::string_view ansi) { return DecodeUtf8(ansi); }

std::string ToAnsi(std::u16string_view wide)
{
    // The code page's default character stands in for what it cannot express.
    return EncodeUtf8(wide, "?");
}

std::string Utf8ToAnsi(std::string_view utf8) { return ToAnsi(Utf8ToWide(utf8)); }

// Only the start of a long text is converted: enough for a buffer and more, so that the cut is seen (a text over
// kMaxConvertedLength is cut too, not given as empty).
const char16_t* ToWideTemp(std::string_view ansi, bool* cut)
{
    // One ring per thread: calls on other threads cannot overwrite a result, but the pointer must
    // not outlive its thread.
    thread_local TempBuffers<char16_t> buffers;
    // Each byte gives one unit at most, and four bytes at least two units: this many bytes give more units than a
    // buffer holds, or are the whole text.
    constexpr size_t kBytes = 4 * (kMaxTempLength + 1);
    // A character split at byte 2048 decodes to U+FFFD, but that lies past the 511 units Store
    // keeps.
    const std::u16string wide = DecodeUtf8(UpToZero(ansi).substr(0, kBytes));
    return buffers.Store(wide, cut);
}

const char* ToAnsiTemp(std::u16string_view wide, bool* cut)
{
    thread_local TempBuffers<char> buffers;
    // Each unit gives one byte at least.
    const std::string ansi = ToAnsi(UpToZero(wide).substr(0, kMaxTempLength + 1));
    // With 512 units taken, a longer source still gives more than 511 bytes, so Store sees the
    // cut. A pair split at the end gives a "?" that is dropped.
    return buffers.Store(ansi, cut);
}

// Works byte by byte: the characters escaped are all below 0x80, so the bytes of longer UTF-8
// sequences pass unchanged. A zero byte does not end the text here.
std::string EscapeXml(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // A line feed becomes "&#x0A;"; written as it is in an attribute, an XML parser would
            // normalise it to a space.
            if (c < 0x20) {
                static const char hex[] = "0123456789ABCDEF";
                out += "&#x";
                out.push_back(hex[c >> 4]);
                out.push_back(hex[c & 15]);
                out.push_back(';');
            } else {
                out.push_back(ch);
            }
        }
    }
    return out;
}

std::string EscapeXmlW(std::u16string_view text) { return EscapeXml(WideToUtf8(text)); }

// The way through UTF-16 replaces invalid bytes with U+FFFD before the escaping.
std::string EscapeXmlA(std::string_view ansi) { return EscapeXmlW(ToWide(ansi)); }

} // namespace kx::misc
