/*
 * Turns each drawing, measuring, hit-test or character-box request into a single pass over the
 * text. Each operation validates flags and length with Check, records the request with Begin,
 * hands its own arguments to the modules it needs, activates them and then calls Walk; Begin
 * empties the active list, so Activate must come after it. The walk measures a line before placing
 * its characters, because alignment and justification need the line's width and word count first.
 * The request holds pointers to the caller's font, text and rectangle, which must stay alive until
 * the walk ends.
 */
#include "graphics/text/TextRender.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/text/TextConversion.h"
#include "graphics/ColorOps.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "graphics/text/WalkModuleCharPosCalculator.h"
#include "graphics/text/WalkModuleHitTester.h"
#include "graphics/text/WalkModuleLineRender.h"
#include "graphics/text/WalkModuleNormalRender.h"
#include "graphics/text/WalkModuleSelectionRender.h"
#include "graphics/text/WalkModuleTextSizeCalculator.h"

#include <bit>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace kx::graphics {

namespace {

bool MoreThanOneBit(uint32_t bits) { return std::popcount(bits) > 1; }

// Control characters and the invisible marks of a text are drawn as nothing by design, not for want of a glyph.
bool IsUnseen(char16_t c) { return c < 0x20 || c == 0xAD || (c >= 0x200B && c <= 0x200F) || c == 0xFEFF; }

// A letter the font lacks is left out of the line ("Zoë" drawn "Zo"): each font's missing letters are named once,
// with the first text met that holds them, all of that text's in one line.
void ReportMissingLetters(const CFont& font, const char16_t* text, const char16_t* end)
{
    // The text is drawn again every frame: the letters already asked about are kept by font, so that a text with a
    // missing letter costs a look-up, not a report key, at each draw. A font freed and another made at its address
    // shows by its name.
    struct Asked {
        std::string font;
        std::u16string letters;
    };
    static std::unordered_map<const CFont*, Asked> asked;
    Asked& known = asked[&font];
    if (known.font != font.name.view()) {
        known.font = font.name.view();
        known.letters.clear();
    }
    std::u16string letters;
    for (const char16_t* p = text; p != end; ++p) {
        if (IsUnseen(*p) || font.FindGlyph(*p) || known.letters.find(*p) != known.letters.npos)
            continue;
        // The key joins the font name and the code unit in decimal: "ë" (U+00EB) in a font named F
        // gives "F|235".
        const std::string key = std::string(font.name.view()) + '|' + std::to_string(unsigned(*p));
        const diag::Admission said = diag::AdmitReportAs("font", key, diag::Repeats::Silent);
        // Met while the log has no room for new reports: not taken as asked, so that a later draw says it.
        if (said == diag::Admission::LeftOut)
            continue;
        known.letters += *p;
        if (said == diag::Admission::First)
            letters += *p;
    }
    if (letters.empty())
        return;
    std::string codes;
    for (char16_t c : letters) {
        char code[16];
        std::snprintf(code, sizeof code, "%sU+%04X", codes.empty() ? "" : ", ", unsigned(c));
        codes += code;
    }
    const std::string shown = misc::WideToUtf8(letters), whole = misc::WideToUtf8({text, size_t(end - text)});
    KX_LOG("font", diag::LogWarning, "font \"%s\" has no glyph for \"%s\" (%s) of the text \"%.200s\": %s not drawn",
           font.name.c_str(), shown.c_str(), codes.c_str(), whole.c_str(), letters.size() == 1 ? "it is" : "they are");
}

} // namespace

// Decides both where a wrapped line may end and which characters justification widens. The
// no-break spaces 0xA0 and 0x202F count, so a line may end at them too; the zero-width 0x200B does
// not.
bool IsWideSpace(char16_t c)
{
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

CTextRender::CTextRender()
    : m_normal(std::make_unique<WalkModuleNormalRender>()), m_selection(std::make_unique<WalkModuleSelectionRender>()),
      m_charPos(std::make_unique<WalkModuleCharPosCalculator>()), m_hitTester(std::make_unique<WalkModuleHitTester>()),
      m_size(std::make_unique<WalkModuleTextSizeCalculator>()),
      m_underline(std::make_unique<WalkModuleLineRender>(WalkModuleLineRender::Kind::Underline)),
      m_strikethrough(std::make_unique<WalkModuleLineRender>(WalkModuleLineRender::Kind::Strikethrough))
{
}

CTextRender::~CTextRender() = default;

// Created on first use and never deleted, so the reference stays valid even while static objects
// are destroyed at exit. Its callers share one request and one module list, so their operations
// must not overlap.
CTextRender& CTextRender::Measuring()
{
    static CTextRender* instance = new CTextRender();
    return *instance;
}

// Rewrites flags and length in place, in an order that matters: measuring drops the alignment bits
// first, so it cannot fail on contradicting alignments, but the wrap check still sees the caller's
// flags before measuring turns wrapping off.
bool CTextRender::CheckTextParams(const char16_t* text, uint32_t& flags, uint32_t& length)
{
    if (!text) {
        KX_LOG("graphics", diag::LogError, "CTextRender::RenderText - invalid string pointer");
        return false;
    }
    // 0xFE0 covers the bits 0x20 to 0x800, the horizontal and vertical alignments with
    // FlagJustify; the defaults below then give left and top.
    if (flags & FlagMeasure)
        flags &= ~0xFE0u;
    if (MoreThanOneBit(flags & HorizontalMask)) {
        KX_LOG("graphics", diag::LogWarning, "Invalid horizontal text alignment");
        return false;
    }
    if (!(flags & HorizontalMask))
        flags |= FlagLeft;
    if (MoreThanOneBit(flags & VerticalMask)) {
        KX_LOG("graphics", diag::LogWarning, "Invalid vertical text alignment");
        return false;
    }
    if (!(flags & VerticalMask))
        flags |= FlagTop;
    if ((flags & FlagWordWrap) && (flags & (FlagNoWrap | FlagNoWrapToo))) {
        KX_LOG("graphics", diag::LogWarning, "Invalid text wrapping flags");
        return false;
    }
    if (flags & FlagMeasure)
        flags = (flags | FlagNoWrap) & ~uint32_t(FlagWordWrap);
    if (length == 0)
        length = uint32_t(std::char_traits<char16_t>::length(text));
    return true;
}

// Over a view of 5 units without a zero, a length of 3 stays 3, 9 becomes 5, and 0 or a negative
// length takes all 5.
bool CTextRender::Check(std::u16string_view text, uint32_t& flags, int length, uint32_t& checked)
{
    // The length asked for, or with 0 the units up to a terminating zero, never more than the view holds.
    checked = length < 0 ? 0 : uint32_t(length);
    const char16_t* data = text.data();
    // CheckTextParams takes a length of 0 as a request to look for a terminator, which a view need
    // not have. An empty text is therefore passed as a terminated empty literal, so nothing past
    // the view is read.
    if (data && checked == 0) {
        const size_t zero = text.find(u'\0');
        checked = uint32_t(zero == std::u16string_view::npos ? text.size() : zero);
        if (checked == 0)
            data = u"";
    }
    if (!CheckTextParams(data, flags, checked))
        return false;
    if (checked > text.size())
        checked = uint32_t(text.size());
    return true;
}

void CTextRender::Begin(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags,
                        uint32_t length)
{
    m_params = WalkParams{};
    m_params.font = &font;
    m_params.text = text.data();
    m_params.length = length;
    m_params.rect = &rect;
    m_params.flags = flags;
    m_activeCount = 0;
}

// Activation order is the order in which the modules are called at each step of the walk.
void CTextRender::Activate(WalkModule* module)
{
    if (m_activeCount < std::size(m_active))
        m_active[m_activeCount++] = module;
}

bool CTextRender::RenderText(CRenderer& renderer, CRenderStateStack& states, const CFont& font,
                             const std::u16string_view& text, misc::Rect<int>& rect, uint32_t flags, int length,
                             const Color& textColor, const Color& lineBackground, const Color& selectedText,
                             const Color& selection, int selectionStart, int selectionEnd)
{
    uint32_t checked = 0;
    if (!Check(text, flags, length, checked))
        return false;
    Begin(font, text, rect, flags, checked);
    m_params.textColor = &textColor;
    m_params.lineBackground = &lineBackground;
    m_params.selectedTextColor = &selectedText;
    m_params.selectionColor = &selection;
    m_params.selectionStart = selectionStart;
    m_params.selectionEnd = selectionEnd;
    m_normal->Set(&renderer.GetBatcher(), &states, &renderer);
    // Selection is activated ahead of the glyphs, so it is called before them at each step; a
    // colour that packs to 0 leaves it out.
    if (PackColor(selection) != 0) {
        m_selection->Set(&renderer);
        Activate(m_selection.get());
    }
    Activate(m_normal.get());
    if (flags & FlagUnderline) {
        m_underline->Set(&renderer);
        Activate(m_underline.get());
    }
    if (flags & FlagStrikethrough) {
        m_strikethrough->Set(&renderer);
        Activate(m_strikethrough.get());
    }
    // Glyphs alone (nothing drawn between them during the walk) are kept and drawn again without a walk.
    if (m_activeCount == 1 && PackColor(lineBackground) == 0 && m_normal->FindKept(m_params)) {
        m_normal->DrawKept(m_params);
        return true;
    }
    // After a miss FindKept has already claimed an entry, which this walk fills. With other
    // modules active or a line background FindKept is not called, and the glyphs go to the
    // module's scratch list.
    Walk();
    return true;
}

// The module writes each character's box over the last one and stops the walk once the target
// index is reached; a box still all zero makes the result false. For an empty text the box is the
// rectangle's corner with no size, whatever the index.
bool CTextRender::GetCharRect(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags,
                              int length, int index, misc::Rect<int>& out)
{
    uint32_t checked = 0;
    if (!Check(text, flags, length, checked))
        return false;
    if (checked == 0) {
        out = misc::Rect<int>(rect.X, rect.Y, 0, 0);
        return true;
    }
    if (index < 0 || uint32_t(index) >= checked)
        return false;
    Begin(font, text, rect, flags, checked);
    out = misc::Rect<int>(0, 0, 0, 0);
    m_charPos->Set(&out, uint32_t(index));
    Activate(m_charPos.get());
    Walk();
    return !(out.X == 0 && out.Y == 0 && out.Width == 0 && out.Height == 0);
}

// Returns true whenever the walk ran, even if nothing was hit: index is then -1 and the two half
// flags keep the caller's values, so test index before reading them.
bool CTextRender::HitTest(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags,
                          int length, const misc::Vector<int>& point, bool exact, int& index, bool& leftHalf,
                          bool& upperHalf)
{
    uint32_t checked = 0;
    if (!Check(text, flags, length, checked))
        return false;
    Begin(font, text, rect, flags, checked);
    index = -1;
    m_hitTester->Set(&point, exact, &index, &leftHalf, &upperHalf);
    Activate(m_hitTester.get());
    Walk();
    return true;
}

bool CTextRender::GetTextSize(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags,
                              int length, misc::Vector<int>& size)
{
    flags |= FlagMeasure;
    uint32_t checked = 0;
    if (!Check(text, flags, length, checked))
        return false;
    Begin(font, text, rect, flags, checked);
    size = misc::Vector<int>(0, 0);
    m_size->Set(&size);
    Activate(m_size.get());
    Walk();
    return true;
}

// Finds where the line beginning at start ends and how wide it is. count includes the newline or
// breaking space, so adding it to start gives the next line; width leaves the breaking space out.
// With a box of 30, every advance 10 and no kerning or gap, "ab cd" reaches 30 at the space and
// gives width 20, count 3 and words 1; "abcd" has no space and gives "abc" with width 30 and count
// 3.
CTextRender::LineMeasure CTextRender::MeasureLine(const char16_t* start, const char16_t* end, bool wrap) const
{
    const CFont& font = *m_params.font;
    const int rectWidth = m_params.rect->Width;
    int64_t width = 0;
    uint32_t words = 0;
    char16_t previous = 0;
    for (const char16_t* p = start;; ++p) {
        if (p == end)
            return {true, width, uint32_t(p - start), words + 1};
        if (*p == u'\n')
            return {false, width, uint32_t(p + 1 - start), words + 1};
        if (const FontGlyph* glyph = font.FindGlyph(*p)) {
            width += int64_t(font.GetKerning(*glyph, previous)) + glyph->advance + font.SymbolGap;
            if (IsWideSpace(*p))
                ++words;
            // A negative box width never wraps; a line that reaches the width exactly does.
            if (wrap && rectWidth >= 0 && width >= rectWidth) {
                // Back to the last white space after the line start, which then ends this line; without one the
                // unit that overflowed stays on it.
                const char16_t* space = p;
                while (space > start && !IsWideSpace(*space))
                    --space;
                LineMeasure line;
                if (space > start) {
                    line = MeasureLine(start, space, false);
                    line.count += 1;
                } else {
                    // Includes the unit at p, so the line takes at least one unit and the walk
                    // moves on even in a box of width 0.
                    line = MeasureLine(start, p + 1, false);
                }
                // Each counted space has closed a word, so nothing is added here: "aa bb cc"
                // broken before "cc" gives 2.
                return {false, line.width, line.count, words};
            }
        }
        previous = *p;
    }
}

// Calls OnBegin, then OnLineStart, OnLineLayout and OnChar for each line, then OnEnd. A false
// result skips the remaining modules as well as the later steps, but OnEnd reaches every active
// module, even one whose OnBegin was not called.
void CTextRender::Walk()
{
    WalkParams& P = m_params;
    const CFont& font = *P.font;
    P.lineHeight = float(int64_t(font.PixHeight) + font.PaddingTop + font.PaddingBottom);
    const char16_t* const end = P.text + P.length;
    const int64_t lineAdvance = int64_t(font.PixHeight) + font.LineSpacing;
    const bool wrap = P.flags & FlagWordWrap;

    bool go = true;
    for (uint32_t i = 0; i < m_activeCount && go; ++i)
        go = m_active[i]->OnBegin(P);

    int64_t y = 0;
    // The lines are counted ahead with the same MeasureLine as the layout uses. With PixHeight 20
    // and LineSpacing 4, two lines take 48: in a box of 100 the text starts at 26 for middle and
    // 52 for bottom. Text taller than the box starts at 0.
    if (go && (P.flags & (FlagMiddle | FlagBottom))) {
        int64_t lines = 1;
        for (const char16_t* p = P.text;;) {
            const LineMeasure line = MeasureLine(p, end, wrap);
            if (line.endOfText)
                break;
            ++lines;
            p += line.count;
        }
        const int64_t total = lineAdvance * lines;
        const int64_t offset = (P.flags & FlagMiddle) ? (P.rect->Height - total) / 2 : P.rect->Height - total;
        y = offset > 0 ? offset : 0;
    }

    bool missingSaid = false;
    uint32_t lineIndex = 0;
    for (const char16_t* lineStart = P.text; go && lineStart != end; ++lineIndex) {
        for (uint32_t i = 0; i < m_activeCount && go; ++i)
            go = m_active[i]->OnLineStart(P, lineIndex, ClampToInt(y));
        if (!go)
            break;
        const LineMeasure line = MeasureLine(lineStart, end, wrap);
        int64_t extra = 0;
        // A slack of 30 over 4 words widens each of the 3 gaps by 10; the division drops any
        // remainder.
        if ((P.flags & FlagJustify) && line.words > 2) {
            extra = (P.rect->Width - line.width) / int64_t(line.words - 1);
            if (extra < 0)
                extra = 0;
        }
        int64_t x = 0;
        if (P.flags & FlagCenter)
            x = (P.rect->Width - line.width) / 2;
        else if (P.flags & FlagRight)
            x = P.rect->Width - line.width;
        // A line wider than the box starts at its left edge and runs over on the right only.
        if (x < 0)
            x = 0;
        for (uint32_t i = 0; i < m_activeCount && go; ++i)
            go = m_active[i]->OnLineLayout(P, lineIndex, ClampToInt(y), ClampToInt(x), ClampToInt(line.width));

        char16_t previous = 0;
        for (uint32_t k = 0; go && k < line.count; ++k) {
            const char16_t c = lineStart[k];
            WalkChar record{c, uint32_t(lineStart + k - P.text), ClampToInt(x), ClampToInt(y), nullptr};
            // A newline is passed on even when the font has no glyph for it, always with a glyph
            // set, so modules need no null check.
            if (c == u'\n') {
                record.glyph = &FindGlyphOrEmpty(font, c);
                for (uint32_t i = 0; i < m_activeCount && go; ++i)
                    go = m_active[i]->OnChar(P, record);
            } else {
                if (const FontGlyph* glyph = font.FindGlyph(c)) {
                    x += font.GetKerning(*glyph, previous);
                    record.x = ClampToInt(x);
                    record.glyph = glyph;
                    for (uint32_t i = 0; i < m_activeCount && go; ++i)
                        go = m_active[i]->OnChar(P, record);
                    x += int64_t(glyph->advance) + font.SymbolGap;
                } else if (!missingSaid && !IsUnseen(c)) {
                    missingSaid = true;
                    ReportMissingLetters(font, P.text, end);
                }
                if ((P.flags & FlagJustify) && IsWideSpace(c))
                    x += extra;
            }
            previous = c;
        }
        lineStart += line.count;
        y += lineAdvance;
    }

    for (uint32_t i = 0; i < m_activeCount; ++i)
        m_active[i]->OnEnd(P);
}

} // namespace kx::graphics
