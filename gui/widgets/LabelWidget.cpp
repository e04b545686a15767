#include "gui/widgets/LabelWidget.h"

#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Poly.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "graphics/Renderer.h"
#include "graphics/text/FontManager.h"
#include "graphics/text/TextRender.h"
#include "gui/SettingKeys.h"
#include "gui/WidgetFactory.h"

#include <algorithm>
#include <cstdio>

namespace kx::gui {

namespace {

using Text = graphics::CTextRender;

// Said once per font: the labels of a screen that share a look would each repeat it. A declared font that did not
// load was named with its reason when it failed.
void ReportMissingFont(const std::string& name)
{
    if (core::CFontManager::Instance().DidNotLoad(name))
        return;
    // A window made before the fonts load keeps no font: its labels never draw, though the font exists.
    const std::string text = core::CFontManager::Instance().AreFontsLoaded()
                                 ? "label: no font \"" + name + "\", the text is not drawn"
                                 : "label: no font \"" + name +
                                       "\" yet: the fonts load after scripts/init.lua and the main state's Init, and "
                                       "a window made before then draws no text";
    if (diag::AdmitReport("gui", text))
        KX_LOG("gui", diag::LogWarning, "%s", text.c_str());
}

constexpr float MinFontScale = 0.1f;
constexpr float MaxFontScale = 100.0f;
constexpr float IgnoredFontScale = 0.001f;

} // namespace

CLabelWidget::CLabelWidget() : CWidget(Id(), 0, 0) {}

CLabelWidget::CLabelWidget(graphics::CFont* font, const std::u16string& text, const Id& id, int layer,
                           unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask), m_font(font)
{
    SetText(text);
}

void CLabelWidget::SetText(std::u16string text) { m_text.SetKey(std::move(text)); }

void CLabelWidget::SetFontScale(float scale)
{
    // NaN fails the first test and takes the minimum.
    m_fontScale = !(scale >= MinFontScale) ? MinFontScale : (scale > MaxFontScale ? MaxFontScale : scale);
}

void CLabelWidget::SetJustifications(JustificationH horizontal, JustificationV vertical)
{
    m_justification = 0;
    if (horizontal == JustifyLeft)
        m_justification += Text::FlagLeft;
    else if (horizontal == JustifyRight)
        m_justification += Text::FlagRight;
    else if (horizontal == JustifyCenterH)
        m_justification += Text::FlagCenter;
    if (vertical == JustifyTop)
        m_justification += Text::FlagTop;
    else if (vertical == JustifyBottom)
        m_justification += Text::FlagBottom;
    else if (vertical == JustifyCenterV)
        m_justification += Text::FlagMiddle;
}

misc::Rect<int> CLabelWidget::TextRect() const
{
    // Insets wider than the widget leave an empty rectangle, not a negative one.
    using misc::SaturateTo;
    return {SaturateTo<int>(m_insets.Left), SaturateTo<int>(m_insets.Top),
            std::max(0, SaturateTo<int>(m_size.X - m_insets.Right - m_insets.Left)),
            std::max(0, SaturateTo<int>(m_size.Y - m_insets.Bottom - m_insets.Top))};
}

misc::Vector<int> CLabelWidget::MeasureText(std::u16string_view text, const misc::Rect<int>& rect, uint32_t flags) const
{
    // The text's own height: a lower justification would add the room it leaves above the text.
    flags = (flags & ~uint32_t(Text::VerticalMask)) | Text::FlagTop;
    graphics::CTextRender& layout = graphics::CTextRender::Measuring();
    misc::Vector<int> measured(0, 0);
    if (flags & Text::FlagWordWrap) {
        measured.X = rect.Width;
        misc::Rect<int> last;
        // The bottom of the last character, from the top of the text rectangle.
        if (!text.empty() && layout.GetCharRect(*m_font, text, rect, flags, 0, int(text.size()) - 1, last))
            measured.Y = last.Y + last.Height - rect.Y;
    } else {
        layout.GetTextSize(*m_font, text, rect, flags, 0, measured);
    }
    return measured;
}

uint32_t CLabelWidget::LayoutFlags() const
{
    return m_wordBreak ? m_justification + Text::FlagWordWrap : m_justification;
}

CBaseWidget::FloatVector CLabelWidget::GetPreferredSize() const
{
    if (!m_font)
        return {0, 0};
    const misc::Vector<int> measured = MeasureText(GetText(), TextRect(), LayoutFlags());
    return {float(measured.X) * m_fontScale + m_insets.Left + m_insets.Right,
            float(measured.Y) * m_fontScale + m_insets.Top + m_insets.Bottom};
}

CLabelWidget::Overflow CLabelWidget::Overflows(std::u16string_view text, const misc::Rect<int>& rect,
                                               uint32_t flags) const
{
    const misc::Vector<int> size = MeasureText(text, rect, flags);
    Overflow overflow;
    overflow.tall = size.Y > rect.Height;
    overflow.pastFirstLine = overflow.tall && size.Y > MeasureText(text.substr(0, 1), rect, flags).Y;
    // A label given no room on a side (no height declared and an empty text at its load, as labels that a script
    // fills in often are) has always drawn its text past that side: it is not cut there.
    if (rect.Height <= 0)
        overflow.tall = overflow.pastFirstLine = false;
    if (rect.Width <= 0)
        return overflow;
    if (!(flags & Text::FlagWordWrap)) {
        overflow.wide = size.X > rect.Width;
        return overflow;
    }
    // A wrapped line breaks at its last space before the edge: only a word wider than the line runs past it.
    graphics::CTextRender& layout = graphics::CTextRender::Measuring();
    for (size_t start = 0; start < text.size() && !overflow.wide; ++start) {
        size_t end = start;
        while (end < text.size() && !graphics::IsWideSpace(text[end]))
            ++end;
        misc::Vector<int> word(0, 0);
        if (end > start && layout.GetTextSize(*m_font, text.substr(start, end - start), rect, flags, 0, word))
            overflow.wide = word.X > rect.Width;
        start = end;
    }
    return overflow;
}

const CLabelWidget::Fitted& CLabelWidget::FitText(const misc::Rect<int>& rect, uint32_t flags) const
{
    const std::u16string& text = GetText();
    Fitted& fitted = m_fitted;
    if (fitted.font == m_font && fitted.fontGeneration == m_font->generation && fitted.width == rect.Width &&
        fitted.height == rect.Height && fitted.flags == flags && fitted.text == text)
        return fitted;
    fitted.text = text;
    fitted.font = m_font;
    fitted.fontGeneration = m_font->generation;
    fitted.width = rect.Width;
    fitted.height = rect.Height;
    fitted.flags = flags;
    fitted.shown.clear();
    fitted.cut = false;
    // What is shown whole: the lines within the label's height, each within its width. A label lower than a line
    // of its font still shows its first line, and a wrapped one a word wider than itself, both cut at its edge by
    // the clip rather than dropped.
    const bool wraps = flags & Text::FlagWordWrap;
    const auto showsWhole = [wraps](const Overflow& overflow) {
        return !overflow.pastFirstLine && (wraps || !overflow.wide);
    };
    const Overflow whole = Overflows(text, rect, flags);
    fitted.clipped = whole.wide || whole.tall;
    if (showsWhole(whole))
        return fitted;

    // The longest start of the text shown whole with an ellipsis after it; three dots where the font has none.
    const std::u16string_view ellipsis = m_font->FindGlyph(u'\u2026') ? u"\u2026" : u"...";
    const auto cut = [&](size_t length) {
        if (length > 0 && length < text.size() && text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00)
            --length; // never half a surrogate pair
        while (length > 0 && graphics::IsWideSpace(text[length - 1]))
            --length; // the ellipsis follows the last word
        std::u16string shown = text.substr(0, length);
        shown += ellipsis;
        return shown;
    };
    // The whole text with the ellipsis is not shown whole, as the text alone was not.
    size_t shows = 0, fails = text.size();
    while (fails - shows > 1) {
        const size_t middle = shows + (fails - shows) / 2;
        if (showsWhole(Overflows(cut(middle), rect, flags)))
            shows = middle;
        else
            fails = middle;
    }
    fitted.shown = cut(shows);
    fitted.cut = true;
    return fitted;
}

void CLabelWidget::ResizeToFitText(bool exact)
{
    FloatVector size = GetPreferredSize();
    if (!exact)
        size = {std::max(size.X, m_size.X), std::max(size.Y, m_size.Y)};
    SetSize(size.X, size.Y);
}

void CLabelWidget::DoUpdate()
{
    // Every frame: a transformation set from outside lasts until the next update.
    SetRotation(misc::MatrixScale(m_fontScale, m_fontScale));
}

void CLabelWidget::DoDraw(graphics::CRenderer* renderer) const
{
    CWidget::DoDraw(renderer);
    if (!m_font)
        return;
    // The drawing is scaled already: the rectangle shrinks by the scale so that the text fits the widget.
    misc::Rect<int> rect = TextRect();
    rect.Width = misc::SaturateTo<int>(float(rect.Width) / m_fontScale);
    rect.Height = misc::SaturateTo<int>(float(rect.Height) / m_fontScale);
    uint32_t flags = LayoutFlags();
    if (m_underline)
        flags += Text::FlagUnderline;
    const graphics::Color white(255, 255, 255, 255);
    const graphics::Color none(0, 0, 0, 0);
    const Fitted& fitted = FitText(rect, flags);
    if (!fitted.clipped) {
        renderer->RenderText(*m_font, GetText(), rect, flags, 0, white, none, m_selectionColor, m_selectionColor, -1,
                             -1);
        return;
    }
    // Only a text that does not fit is clipped: one that fits keeps what its glyphs' pictures hold past their boxes
    // (a glow, a shadow).
    constexpr float NoRoom = 1e6f; // a side given no room is not clipped
    renderer->PushState();
    renderer->SetClipPoly(misc::Poly4FromRect({0.0f, 0.0f, rect.Width > 0 ? m_size.X / m_fontScale : NoRoom,
                                               rect.Height > 0 ? m_size.Y / m_fontScale : NoRoom}));
    renderer->RenderText(*m_font, fitted.cut ? std::u16string_view(fitted.shown) : GetText(), rect, flags, 0, white,
                         none, m_selectionColor, m_selectionColor, -1, -1);
    renderer->PopState();
}

void CLabelWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    // Most labels of a screen name no template: there is no look to search for nor to read.
    const core::CSettingsGroup* look =
        group.IsValue(keys::LabelTemplate) ? &FindWidgetTemplate(group, templates, keys::LabelTemplate) : nullptr;
    m_font = nullptr;
    if (look && look->IsValue(keys::Font)) {
        const std::string& fontName = look->GetValue(keys::Font);
        m_font = fontName.empty() ? nullptr : core::CFontManager::Instance().GetItem(fontName.c_str());
        if (!fontName.empty() && !m_font)
            ReportMissingFont(fontName);
    }
    if (look)
        look->ReadValue(keys::LabelUnderline, m_underline);
    SetText(core::GetSettingText(group, "text", group.GetValue(keys::Text)));
    group.ReadValue(keys::MultiStringFlag, m_wordBreak);

    m_justification = 0;
    if (group.IsValue(keys::Justification)) { // most labels of a screen keep the default
        const std::string& justification = group.GetValue(keys::Justification);
        const auto has = [&](const char* word) { return justification.find(word) != std::string::npos; };
        m_justification += has("left")     ? Text::FlagLeft
                           : has("right")  ? Text::FlagRight
                           : has("center") ? Text::FlagCenter
                                           : Text::Flags(0);
        m_justification += has("top")      ? Text::FlagTop
                           : has("bottom") ? Text::FlagBottom
                           : has("center") ? Text::FlagMiddle
                                           : Text::Flags(0);
    }

    CWidget::Load(group, templates);

    const auto readScale = [this](const core::CSettingsGroup& source) {
        float scale = 0;
        if (!source.ReadValue(keys::LabelFontScale, scale))
            return;
        // 0 and below have always left the scale as it was; outside the range a scale is named either way, with the
        // scale the label then has.
        if (scale > IgnoredFontScale)
            SetFontScale(scale);
        if (!(scale >= MinFontScale && scale <= MaxFontScale)) {
            char range[32], taken[32];
            std::snprintf(range, sizeof range, "within %g..%g", double(MinFontScale), double(MaxFontScale));
            std::snprintf(taken, sizeof taken, "%g", double(m_fontScale));
            core::ReportUnreadableValue(source, keys::LabelFontScale.c_str(), source.GetValue(keys::LabelFontScale),
                                        range, taken);
        }
    };
    if (look)
        readScale(*look);
    readScale(group);
    // Without a font the text measures as nothing: growing to fit it would leave the size as it is, and only a
    // label with boxes of its own has children that the resize would arrange.
    if (m_font || !m_layoutBox.GetBoxes().empty() || !(m_size.X >= 0 && m_size.Y >= 0))
        ResizeToFitText(false);
}

} // namespace kx::gui
