#pragma once
// Lays a UTF-16 text out in a rectangle with a bitmap font: one walk over the text, line by line and
// character by character, that calls the active walk modules, which draw, select, underline, strike through,
// find a character's box, hit-test or measure. One operation at a time per object.

#include "core/misc/Color.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"
#include "graphics/TextRender.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kx::graphics {

class CFont;
struct FontGlyph;
class WalkModuleNormalRender;
class WalkModuleSelectionRender;
class WalkModuleCharPosCalculator;
class WalkModuleHitTester;
class WalkModuleTextSizeCalculator;
class WalkModuleLineRender;

class CTextRender final : public ITextRender {
public:
    enum Flags : uint32_t {
        FlagMeasure = 0x1,
        FlagNoWrap = 0x2,
        FlagNoWrapToo = 0x4,
        FlagWordWrap = 0x8,
        FlagLeft = 0x20,
        FlagCenter = 0x40,
        FlagRight = 0x80,
        FlagTop = 0x100,
        FlagMiddle = 0x200,
        FlagBottom = 0x400,
        FlagJustify = 0x800,
        FlagUnderline = 0x1000,
        FlagStrikethrough = 0x2000,
        HorizontalMask = FlagLeft | FlagCenter | FlagRight | FlagJustify,
        VerticalMask = FlagTop | FlagMiddle | FlagBottom,
    };

    struct WalkParams {
        const CFont* font;
        const char16_t* text;
        uint32_t length;
        const misc::Rect<int>* rect;
        uint32_t flags;
        const Color* textColor;
        const Color* lineBackground;
        const Color* selectedTextColor;
        const Color* selectionColor;
        int32_t selectionStart;
        int32_t selectionEnd;
        float lineHeight;
    };

    struct WalkChar {
        char16_t code;
        uint32_t index;
        // Pen position relative to the rectangle's corner; y is the top of the line.
        int32_t x;
        int32_t y;
        const FontGlyph* glyph;
    };

    // Returning false from any step stops the walk; OnEnd still follows.
    class WalkModule {
    public:
        virtual ~WalkModule() = default;
        virtual bool OnBegin(const WalkParams& params) { return true; }
        virtual bool OnLineStart(const WalkParams& params, uint32_t line, int32_t y) { return true; }
        virtual bool OnLineLayout(const WalkParams& params, uint32_t line, int32_t y, int32_t x, int32_t width)
        {
            return true;
        }
        virtual bool OnChar(const WalkParams& params, const WalkChar& c) { return true; }
        virtual bool OnEnd(const WalkParams& params) { return true; }
    };

    CTextRender();
    ~CTextRender();
    CTextRender(const CTextRender&) = delete;
    CTextRender& operator=(const CTextRender&) = delete;

    // The process-wide instance that measures text outside drawing (clip text objects).
    static CTextRender& Measuring();

    // A length of 0 means up to the terminating zero (or the end of the view).
    bool RenderText(CRenderer& renderer, CRenderStateStack& states, const CFont& font, const std::u16string_view& text,
                    misc::Rect<int>& rect, uint32_t flags, int length, const Color& textColor,
                    const Color& lineBackground, const Color& selectedText, const Color& selection, int selectionStart,
                    int selectionEnd) override;
    bool GetCharRect(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags,
                     int length, int index, misc::Rect<int>& out);
    // point is relative to the rectangle's corner; index is -1 when nothing is near enough.
    bool HitTest(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags, int length,
                 const misc::Vector<int>& point, bool exact, int& index, bool& leftHalf, bool& upperHalf);
    bool GetTextSize(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags,
                     int length, misc::Vector<int>& size);
    // The validation of the four operations: fails (with a log line) on a null text or contradicting flags,
    // applies the defaults and the measuring flag, and turns a length of 0 into the text's length.
    static bool CheckTextParams(const char16_t* text, uint32_t& flags, uint32_t& length);

private:
    struct LineMeasure {
        bool endOfText;
        int64_t width;
        uint32_t count;
        uint32_t words;
    };
    LineMeasure MeasureLine(const char16_t* start, const char16_t* end, bool wrap) const;
    // The view's form of the validation: a length never reaches past the view.
    static bool Check(std::u16string_view text, uint32_t& flags, int length, uint32_t& checked);
    void Begin(const CFont& font, std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags,
               uint32_t length);
    void Activate(WalkModule* module);
    void Walk();

    WalkParams m_params{};
    std::unique_ptr<WalkModuleNormalRender> m_normal;
    std::unique_ptr<WalkModuleSelectionRender> m_selection;
    std::unique_ptr<WalkModuleCharPosCalculator> m_charPos;
    std::unique_ptr<WalkModuleHitTester> m_hitTester;
    std::unique_ptr<WalkModuleTextSizeCalculator> m_size;
    std::unique_ptr<WalkModuleLineRender> m_underline;
    std::unique_ptr<WalkModuleLineRender> m_strikethrough;
    WalkModule* m_active[8] = {};
    uint32_t m_activeCount = 0;
};

// Positions are summed in 64 bits (a font's metrics are outside data) and handed on saturated to 32.
constexpr int32_t ClampToInt(int64_t v) { return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : int32_t(v)); }

// The standard classification of wide white space, fixed here rather than left to the C library's locale.
bool IsWideSpace(char16_t c);

} // namespace kx::graphics
