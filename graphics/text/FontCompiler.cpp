#include "graphics/text/FontCompiler.h"

#include "core/diag/Logger.h"
#include "core/settings/ResourceDeclarations.h"
#include "core/text/TextConversion.h"
#include "core/xml/XmlLineCounter.h"
#include "core/xml/XmlReader.h"
#include "graphics/text/FontImage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace kx::graphics {

namespace {

using core::MatchesNamePrefix;

enum ElementKind : uintptr_t { ElementOther = 0, ElementChar = 1, ElementFont = 2 };

struct CompileState {
    const char* begin = nullptr; // of the document, for the lines of its reports
    std::string_view source;
    FontImageHeader metrics{};
    FontGlyph current{};
    std::map<char16_t, FontGlyph> glyphs;
    std::u16string kernPairs;
    std::string kernData;
    // The picture's size (0 when unknown) and what the <Char> being read wrote that is named at its end.
    int surfaceWidth = 0, surfaceHeight = 0;
    const char* charAt = nullptr;
    std::string codeText, rectText, negativeWidth;
    // The <Font> element, for the line of its report, and whether it gave the space's width.
    const char* fontAt = nullptr;
    bool spaceGiven = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Up to `count` integers as scanf's "%i %i ..." reads them (optional sign, 0x for hex, a leading 0 for octal),
// saturated to int; returns how many were read.
int ScanIntegers(std::string_view text, int* out, int count)
{
    size_t i = 0;
    int read = 0;
    while (read < count) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        int base = 10;
        if (i < text.size() && text[i] == '0') {
            base = 8;
            if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
                std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                base = 16;
                i += 2;
            }
        }
        int64_t value = 0;
        size_t digits = 0;
        for (; i < text.size(); ++i, ++digits) {
            const char c = text[i];
            int d = c >= '0' && c <= '9'
                        ? c - '0'
                        : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : 99));
            if (d >= base)
                break;
            value = std::min<int64_t>(value * base + d, int64_t(INT_MAX) + 1);
        }
        if (digits == 0)
            break;
        value = negative ? -value : value;
        out[read++] = int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
    }
    return read;
}

// A decimal number with fraction and exponent, truncated toward zero and kept in 16 bits.
uint16_t ParseWidth(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    double value = 0;
    const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    const double clamped = std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX));
    return static_cast<uint16_t>(static_cast<int32_t>(clamped));
}

// Items between single spaces; two adjacent spaces give an empty item.
template <class CharT>
std::vector<std::basic_string_view<CharT>> SplitAtSpaces(std::basic_string_view<CharT> text)
{
    std::vector<std::basic_string_view<CharT>> items;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == CharT(' ')) {
            items.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return items;
}

void OnElementStart(void* user, misc::XmlStackEntry* stack, int depth)
{
    misc::XmlStackEntry& e = stack[depth];
    ElementKind kind = ElementOther;
    if (MatchesNamePrefix(e.name, "Char")) {
        kind = ElementChar;
        auto& state = *static_cast<CompileState*>(user);
        state.charAt = e.name.data;
        state.codeText.clear();
        state.rectText.clear();
        state.negativeWidth.clear();
    } else if (MatchesNamePrefix(e.name, "Font")) {
        kind = ElementFont;
        static_cast<CompileState*>(user)->fontAt = e.name.data;
    }
    e.user[0] = reinterpret_cast<void*>(static_cast<uintptr_t>(kind));
}

void FontAttribute(CompileState& s, misc::XmlSlice name, std::string_view value)
{
    FontImageHeader& m = s.metrics;
    if (MatchesNamePrefix(name, "Padding")) {
        int v[4];
        const int n = ScanIntegers(value, v, 4);
        int32_t* fields[4] = {&m.paddingLeft, &m.paddingTop, &m.paddingRight, &m.paddingBottom};
        for (int i = 0; i < n; ++i)
            *fields[i] = v[i];
    } else if (MatchesNamePrefix(name, "Space")) {
        m.spaceWidth = core::ParseSaturatedDecimal(value);
        s.spaceGiven = true;
    } else if (MatchesNamePrefix(name, "PixHeight")) {
        const int32_t line = core::ParseSaturatedDecimal(value);
        // The line's height, padding included, is the height every text of the font is drawn in.
        if (line < 1)
            KX_LOG("font", diag::LogWarning,
                   "%.*s, line %d: <Font>: PixHeight=\"%.*s\" is not 1 or more: the font's "
                   "texts are not drawn",
                   int(s.source.size()), s.source.data(), misc::XmlLineAt(s.begin, name.data),
                   int(std::min<size_t>(value.size(), 64)), value.data());
        m.pixHeight = int32_t(int64_t(line) - (int64_t(m.paddingTop) + m.paddingBottom));
    } else if (MatchesNamePrefix(name, "Baseline")) {
        m.baseline = int32_t(int64_t(m.pixHeight) - core::ParseSaturatedDecimal(value));
    } else if (MatchesNamePrefix(name, "SymbolGap")) {
        m.symbolGap = core::ParseSaturatedDecimal(value);
    } else if (MatchesNamePrefix(name, "LineGap")) {
        m.lineSpacing = core::ParseSaturatedDecimal(value);
    } else if (MatchesNamePrefix(name, "KernPairs")) {
        s.kernPairs = misc::Utf8ToWideUncapped(value);
    } else if (MatchesNamePrefix(name, "KernData")) {
        s.kernData.assign(value);
    }
}

void CharAttribute(CompileState& s, misc::XmlSlice name, std::string_view value)
{
    FontGlyph& g = s.current;
    if (MatchesNamePrefix(name, "Rect")) {
        int v[4];
        const int n = ScanIntegers(value, v, 4);
        if (n >= 1)
            g.x = int16_t(v[0]);
        if (n >= 2)
            g.y = int16_t(v[1]);
        const int x2 = n >= 3 ? int16_t(v[2]) : 0, y2 = n >= 4 ? int16_t(v[3]) : 0;
        g.width = int16_t(x2 - g.x);
        g.height = int16_t(y2 - g.y + 1);
        s.rectText.assign(value.substr(0, 64));
    } else if (MatchesNamePrefix(name, "Width")) {
        g.advance = ParseWidth(value);
        // Kept in 16 bits, a pen move below 0 moves the pen tens of thousands of pixels on: the text leaves its label.
        const size_t sign = value.find_first_not_of(" \t\n\r\v\f");
        if (g.advance != 0 && sign != std::string_view::npos && value[sign] == '-')
            s.negativeWidth.assign(value.substr(0, 64));
    } else if (MatchesNamePrefix(name, "Code")) {
        const std::u16string code = misc::Utf8ToWideUncapped(value);
        g.code = code.empty() ? 0 : code[0];
        s.codeText.assign(value.substr(0, 16));
    }
}

// Without a Space attribute the space is 0 wide and the words run together: a <Char> for the space gives its width,
// and without one a quarter of the font's height is taken, and said.
void TakeSpaceWidth(CompileState& s)
{
    if (s.spaceGiven)
        return;
    if (const auto own = s.glyphs.find(u' '); own != s.glyphs.end() && own->second.advance > 0) {
        s.metrics.spaceWidth = own->second.advance;
        return;
    }
    const int32_t width = std::max<int32_t>(1, int32_t((int64_t(std::max(s.metrics.pixHeight, 0)) + 2) / 4));
    s.metrics.spaceWidth = width;
    const int line = s.fontAt ? misc::XmlLineAt(s.begin, s.fontAt) : 0;
    KX_LOG("font", diag::LogWarning,
           "%.*s%s: <Font>: no Space attribute and no <Char> for the space: a space is %d pixels wide, a quarter of "
           "the font's height (Space=\"%d\" says so; with none the words would run together)",
           int(s.source.size()), s.source.data(), line > 0 ? (", line " + std::to_string(line)).c_str() : "", width,
           width);
}

// "fonts/basefont.xml, line 5: <Char Code="A">"
std::string CharPlace(const CompileState& s)
{
    return std::string(s.source) + ", line " + std::to_string(misc::XmlLineAt(s.begin, s.charAt)) + ": <Char Code=\"" +
           s.codeText + "\">";
}

// A glyph's pixels past the picture would be read from the picture's other side or edge: they are cut to it. A pen
// move below 0 becomes the width of the glyph's pixels.
void CheckGlyph(const CompileState& s, FontGlyph& g)
{
    const int sw = s.surfaceWidth, sh = s.surfaceHeight;
    if (sw > 0 && sh > 0 && !s.rectText.empty() && (g.x < 0 || g.y < 0 || g.x + g.width > sw || g.y + g.height > sh)) {
        const int x0 = std::clamp<int>(g.x, 0, sw), y0 = std::clamp<int>(g.y, 0, sh);
        const int x1 = std::clamp<int>(g.x + g.width, x0, sw), y1 = std::clamp<int>(g.y + g.height, y0, sh);
        KX_LOG("font", diag::LogWarning, "%s: Rect=\"%s\" reaches past its picture (%dx%d): it is cut to it",
               CharPlace(s).c_str(), s.rectText.c_str(), sw, sh);
        g.x = int16_t(x0);
        g.y = int16_t(y0);
        g.width = int16_t(x1 - x0);
        g.height = int16_t(y1 - y0);
    }
    if (!s.negativeWidth.empty()) {
        const int width = std::max<int>(g.width, 0);
        KX_LOG("font", diag::LogWarning, "%s: Width=\"%s\" is below 0: %d, the width of its Rect, is taken instead",
               CharPlace(s).c_str(), s.negativeWidth.c_str(), width);
        g.advance = uint16_t(width);
    }
}

void OnAttribute(void* user, misc::XmlStackEntry* stack, int depth, misc::XmlSlice name, misc::XmlSlice value, bool)
{
    const auto kind = static_cast<ElementKind>(reinterpret_cast<uintptr_t>(stack[depth].user[0]));
    if (kind == ElementOther)
        return;
    if (value.size > CFontCompiler::MaxValueLength) {
        KX_LOG("font", diag::LogWarning, "font attribute \"%.*s\" longer than %zu bytes ignored",
               int(std::min<size_t>(name.size, 64)), name.data, CFontCompiler::MaxValueLength);
        return;
    }
    auto& state = *static_cast<CompileState*>(user);
    const std::string_view text(value.data, value.size);
    if (kind == ElementFont)
        FontAttribute(state, name, text);
    else
        CharAttribute(state, name, text);
}

void OnStartTagEnd(void* user, misc::XmlStackEntry* stack, int depth)
{
    if (reinterpret_cast<uintptr_t>(stack[depth].user[0]) != ElementChar)
        return;
    auto& state = *static_cast<CompileState*>(user);
    // What is cut or taken instead holds for this glyph alone: a later <Char> without the attribute takes the value
    // as written.
    FontGlyph glyph = state.current;
    CheckGlyph(state, glyph);
    state.glyphs[glyph.code] = glyph;
    state.rectText.clear();
    state.negativeWidth.clear();
}

} // namespace

std::vector<uint32_t> CFontCompiler::Compile(const char* data, size_t size, std::string_view source) const
{
    CompileState state;
    state.begin = data;
    state.surfaceWidth = int(std::min<uint32_t>(m_surfaceWidth, 0xFFFF));
    state.surfaceHeight = int(std::min<uint32_t>(m_surfaceHeight, 0xFFFF));
    state.source = source.empty() ? "a font description" : source;
    misc::ParseXml(data, size, &state, OnElementStart, OnAttribute, OnStartTagEnd, nullptr, nullptr, nullptr, nullptr,
                   state.source);

    // Kerning: every pair of two or more characters counts towards the image size, duplicates included; a
    // later amount for the same pair replaces the earlier one.
    std::map<std::pair<char16_t, char16_t>, int16_t> pairs; // (second, first) -> amount
    uint32_t kerningCount = 0;
    if (!state.kernPairs.empty()) {
        const auto items = SplitAtSpaces(std::u16string_view(state.kernPairs));
        const auto amounts = SplitAtSpaces(std::string_view(state.kernData));
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].size() < 2)
                continue;
            const int32_t amount = i < amounts.size() ? core::ParseSaturatedDecimal(amounts[i]) : 0;
            pairs[{items[i][1], items[i][0]}] = int16_t(amount);
            ++kerningCount;
        }
    }

    TakeSpaceWidth(state);
    // The space and the line feed are always the engine's own.
    FontGlyph space{};
    space.code = u' ';
    space.advance = uint16_t(state.metrics.spaceWidth);
    FontGlyph lineFeed{};
    lineFeed.code = u'\n';
    state.glyphs[u' '] = space;
    state.glyphs[u'\n'] = lineFeed;

    const uint32_t glyphCount = uint32_t(state.glyphs.size());
    const size_t bytes =
        sizeof(FontImageHeader) + size_t(glyphCount) * sizeof(FontGlyph) + size_t(kerningCount) * sizeof(FontKerning);
    std::vector<uint32_t> words((bytes + 3) / 4, 0);
    auto* image = reinterpret_cast<uint8_t*>(words.data());

    FontImageHeader header = state.metrics;
    header.magic = FontImageHeader::Magic;
    header.size = uint32_t(bytes);
    header.glyphCount = glyphCount;
    std::memcpy(image, &header, sizeof header);

    auto* glyphs = reinterpret_cast<FontGlyph*>(image + sizeof(FontImageHeader));
    auto* kerning = reinterpret_cast<FontKerning*>(glyphs + glyphCount);
    uint32_t written = 0;
    uint32_t index = 0;
    const float sw = float(m_surfaceWidth), sh = float(m_surfaceHeight);
    for (const auto& [code, source] : state.glyphs) {
        FontGlyph g = source;
        g.left = sw > 0 ? g.x / sw : 0;
        g.right = sw > 0 ? (g.x + g.width) / sw : 0;
        g.top = sh > 0 ? g.y / sh : 0;
        g.bottom = sh > 0 ? (g.y + g.height) / sh : 0;
        if (code == u' ' || code == u'\n') {
            g.left = g.right = g.top = g.bottom = 0;
        }
        g.kerningOffset = uint32_t(reinterpret_cast<uint8_t*>(kerning + written) - image);
        g.kerningCount = 0;
        if (code != u' ' && code != u'\n') {
            for (auto it = pairs.lower_bound({code, 0}); it != pairs.end() && it->first.first == code; ++it) {
                kerning[written++] = FontKerning{it->first.second, it->second};
                ++g.kerningCount;
            }
        }
        glyphs[index++] = g;
    }
    return words;
}

} // namespace kx::graphics
