/*
 * Shows rows of text over a background image, with one row selectable and an optional scroll bar.
 * The rows are labels kept in m_lines and not added as child widgets, so the list itself places,
 * colours, hit-tests and draws them; the background and the bar are children. UpdateScrollBar
 * settles the background's width, and LayoutLines then hands that width to the rows. The bar
 * answers through OnChildAction, where its value, counted in lines, becomes the pixel offset that
 * LayoutLines subtracts. Without a font the rows are kept but not laid out.
 */
#include "gui/widgets/ListWidget.h"

#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "graphics/Renderer.h"
#include "graphics/text/FontManager.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/ScrollWidget.h"

#include <algorithm>

namespace kx::gui {

namespace {

constexpr unsigned AllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr unsigned RightSide = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr uint32_t BackImageFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;
constexpr int HiddenDisabled = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;

} // namespace

CListWidget::CListWidget() : CListWidget(graphics::CImage(), nullptr, nullptr, Id(), 0, 0) {}

CListWidget::CListWidget(const graphics::CImage& background, const ScrollPtr& scroll, graphics::CFont* font,
                         const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_scroll(scroll),
      m_background(new CImageWidget(background, Id(), 0, 0)), m_font(font)
{
    const FloatVector scrollSize = m_scroll ? m_scroll->GetSize() : FloatVector{0, 0};
    const FloatVector backSize = m_background->GetSize();
    const float height = std::max(scrollSize.Y, backSize.Y);
    // This reaches UpdateScrollBar and LayoutLines, which use m_background, so the background must
    // exist by now. Its own size is set again below.
    SetSize(backSize.X + scrollSize.X, height);
    m_background->GetImage().SetFlags(m_background->GetImage().GetFlags() | BackImageFlags);
    m_background->SetAnchors(AllAnchors);
    m_background->SetSize(backSize.X, height);
    AddWidget(m_background);
    if (m_scroll) {
        m_scroll->AddFlags(HiddenDisabled);
        m_scroll->SetValue(0);
        m_scroll->SetAnchors(RightSide);
        m_scroll->SetOffset(backSize.X, 0);
        m_scroll->SetSize(0, height);
        AddWidget(m_scroll);
    }
}

CListWidget::~CListWidget() = default;

// A font 16 pixels high with label insets of 2 above and 2 below gives 20. The 0 returned without
// a font must not be divided by.
float CListWidget::LineHeight() const
{
    return m_font ? float(m_font->PixHeight) + m_labelInsets.Top + m_labelInsets.Bottom : 0.0f;
}

graphics::Color CListWidget::GetListColor(ListColors key) const
{
    // A colour not set yet is stored as opaque white on first request; one already in the map is
    // left as it is.
    return m_colors.try_emplace(key, graphics::Color(255, 255, 255, 255)).first->second;
}

void CListWidget::AddLine(const std::u16string& text)
{
    // A list without a font yet keeps its lines (a script fills it before its look is loaded); they are
    // measured and shown once it has one.
    boost::intrusive_ptr<CLabelWidget> line(new CLabelWidget(m_font, text, Id(), 0, 0));
    line->SetJustifications(m_justificationH, m_justificationV);
    m_lines.push_back(line);
    UpdateScrollBar();
    // UpdateScrollBar lays out the lines too, but it returns early when there is no scroll bar,
    // and the new line would then stay unplaced.
    LayoutLines();
}

void CListWidget::ClearLines()
{
    // Must come before the clear, while m_over still refers to an existing line.
    ResetOverLine();
    m_lines.clear();
    UpdateScrollBar();
}

std::u16string CListWidget::GetLine(unsigned index) const
{
    return index < m_lines.size() ? m_lines[index]->GetText() : std::u16string();
}

void CListWidget::SetLine(unsigned index, const std::u16string& text)
{
    if (index < m_lines.size())
        m_lines[index]->SetText(text);
}

unsigned CListWidget::FindLine(const std::u16string& text) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i]->GetText() == text)
            return unsigned(i);
    return NotFound;
}

void CListWidget::RemoveLine(unsigned index)
{
    if (index >= m_lines.size())
        return;
    // Done before the erase: afterwards the same index would name the next line, and that one
    // would be recoloured.
    if (m_over == int(index))
        ResetOverLine();
    m_lines.erase(m_lines.begin() + index);
    if (m_selected == int(index))
        SelectLine(-1, true);
    else if (int(index) < m_selected)
        SelectLine(m_selected - 1, true);
    else if (m_selected >= int(m_lines.size()))
        SelectLine(int(m_lines.size()) - 1, true);
    UpdateScrollBar();
    LayoutLines();
}

void CListWidget::SelectLine(int index, bool notify)
{
    // -1 is valid and clears the selection. Any other index outside the list changes nothing and
    // sends no notification.
    if (index < -1 || index >= int(m_lines.size()))
        return;
    m_selected = index;
    UpdateLineColors();
    if (notify)
        OnLineSelected();
}

void CListWidget::OnLineSelected()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("line_selected", this);
}

float CListWidget::GetScrollWidth() const { return m_scroll ? m_scroll->GetSize().X : 0.0f; }

void CListWidget::SetLineJustifications(JustificationH horizontal, JustificationV vertical)
{
    m_justificationH = horizontal;
    m_justificationV = vertical;
    for (const auto& line : m_lines)
        line->SetJustifications(horizontal, vertical);
}

float CListWidget::CalcHeightToFitLines(unsigned lines) const
{
    return m_font ? m_insets.Top + m_insets.Bottom + float(lines) * LineHeight() : 0.0f;
}

void CListWidget::ResetOverLine()
{
    // -1 means no line is under the pointer; it has to be ruled out before the conversion to
    // size_t.
    if (m_over == -1)
        return;
    if (size_t(m_over) < m_lines.size())
        m_lines[size_t(m_over)]->SetColor(GetListColor(ListColorTextNormal));
    m_over = -1;
}

void CListWidget::UpdateScrollBar()
{
    if (!m_scroll || !m_font)
        return;
    const float h = LineHeight();
    // How many lines fit, with a fraction: a height of 115 with insets of 5 and 5 and lines of 20
    // gives 5.25. Five lines then need no bar, six do.
    const float visible = h > 0 ? (m_size.Y - m_insets.Top - m_insets.Bottom) / h : 0.0f;
    if (m_lines.empty()) {
        m_scrollOffset = 0;
        m_scroll->SetValue(0);
        m_scroll->SetMaxValue(0);
    }
    if (visible <= float(m_lines.size())) {
        m_background->SetSize(m_size.X - m_scroll->GetSize().X, m_background->GetSize().Y);
        m_scroll->RemFlags(HiddenDisabled);
        // The bar counts in lines, not pixels, and its page is the number of whole lines in view,
        // so 5.25 becomes 5. OnChildAction relies on this unit.
        m_scroll->SetMaxValue(float(m_lines.size()));
        m_scroll->SetPageSize(float(int(visible)));
    } else {
        m_scroll->AddFlags(HiddenDisabled);
        m_background->SetSize(m_size.X, m_background->GetSize().Y);
    }
    // Last, because the lines take the background's width, which either branch above may just have
    // changed.
    LayoutLines();
}

void CListWidget::LayoutLines()
{
    if (!m_font)
        return;
    const float h = LineHeight();
    // The list's side insets are added to the label's, so the text stays clear of both. Top and
    // bottom are left alone, since LineHeight counts only the label's.
    Insets<float> insets = m_labelInsets;
    insets.Left += m_insets.Left;
    insets.Right += m_insets.Right;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        CLabelWidget& line = *m_lines[i];
        line.SetInsets(insets);
        line.SetSize(m_background->GetSize().X, h);
        line.SetOffset(0, m_insets.Top + float(i) * h - m_scrollOffset);
    }
}

void CListWidget::UpdateLineColors()
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        // The pointer wins over the selection: a selected line under the pointer has the over
        // colour.
        const ListColors key = int(i) == m_over       ? ListColorTextOver
                               : int(i) != m_selected ? ListColorTextNormal
                                                      : ListColorTextSelected;
        m_lines[i]->SetColor(GetListColor(key));
    }
}

void CListWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    // Needed for a list without a scroll bar, where UpdateScrollBar returns before its own layout.
    LayoutLines();
    UpdateScrollBar();
}

CBaseWidget::FloatVector CListWidget::GetPreferredSize() const
{
    float width = 0;
    for (const auto& line : m_lines)
        width = std::max(width, line->GetPreferredSize().X);
    if (m_scroll)
        width += m_scroll->GetPreferredSize().X;
    width += m_insets.Left + m_insets.Right;
    const misc::Vector<int> texture = m_background->GetImage().GetTextureSize();
    width = std::max(width, float(texture.X));
    float height = std::max(m_scroll ? m_scroll->GetPreferredSize().Y : 0.0f, float(texture.Y));
    // The height comes from the configured number of lines, not from how many there are: a list
    // height of 5 with lines of 20 and insets of 5 and 5 asks for 110, or more if the bar or the
    // texture is taller.
    if (m_font)
        height = std::max(height, float(m_listHeight) * LineHeight() + m_insets.Top + m_insets.Bottom);
    return {width, height};
}

void CListWidget::OnChildAction(const char* action, CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    if (sender && action && sender == m_scroll.get() && m_font && std::string_view(action) == "value_changed") {
        // A bar value of 2 with lines of 20 moves the text up by 40 pixels. A negative value
        // counts as 0, so the first line never drops below the top inset.
        m_scrollOffset = std::max(0.0f, m_scroll->GetValue() * LineHeight());
        LayoutLines();
    }
}

// The lines lie below the top inset already (their offsets include it); only the left inset moves them.
static int LineAt(const std::vector<boost::intrusive_ptr<CLabelWidget>>& lines, float x, float y)
{
    // The polygons carry the scroll offset already, so a hit gives the index in the whole list,
    // not the row on screen.
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i]->GetPoly().IsContains(x, y))
            return int(i);
    return -1;
}

bool CListWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    const bool handled = CWidget::OnMouseMove(pos, keyboardState, broadcast);
    m_over = -1;
    m_over = LineAt(m_lines, float(pos.X) - m_insets.Left, float(pos.Y));
    UpdateLineColors();
    // A move sent to the list directly is always taken; a broadcast one only counts as handled if
    // the base class handled it.
    return !broadcast || handled;
}

bool CListWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    // A press in the column beside the background belongs to the visible scroll bar; it must not
    // select a line whose polygon reaches that far.
    if (m_scroll && !m_scroll->HasAnyFlag(FlagHidden) && float(pos.X) >= m_background->GetSize().X)
        return false;
    const int hit = LineAt(m_lines, float(pos.X) - m_insets.Left, float(pos.Y));
    if (hit >= 0) {
        CWidgetSounds::Play(m_selectSound);
        // Pressing the line already selected notifies the parent again.
        SelectLine(hit, true);
    }
    UpdateLineColors();
    return true;
}

bool CListWidget::OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    // What the children leave of the wheel moves the scroll bar.
    return CWidget::OnMouseWheel(pos, steps, keyboardState, broadcast) ||
           (m_scroll && m_scroll->OnMouseWheel(pos, steps, keyboardState, broadcast));
}

void CListWidget::DoDraw(graphics::CRenderer* renderer) const
{
    // The base class goes first so that the lines drawn below land on top of what it draws.
    CWidget::DoDraw(renderer);
    const float s = m_scroll && !m_scroll->HasAnyFlag(FlagHidden) ? m_scroll->GetPreferredSize().X : 0.0f;
    misc::Poly<4> clip;
    clip.Points[0] = {m_insets.Left, m_insets.Top};
    // The visible bar's width is taken off the right side: a width of 200, an inset of 5 and a bar
    // of 16 put the edge at 179.
    clip.Points[1] = {m_size.X - m_insets.Right - s, m_insets.Top};
    clip.Points[2] = {m_size.X - m_insets.Right - s, m_size.Y - m_insets.Bottom};
    clip.Points[3] = {m_insets.Left, m_size.Y - m_insets.Bottom};
    renderer->SetClipPoly(clip);
    // The index is checked against the count because ClearLines empties the list without touching
    // m_selected.
    if (m_selected >= 0 && size_t(m_selected) < m_lines.size()) {
        // A copy, so the shift by the left inset does not move the line itself. It is the
        // counterpart of the inset that the mouse handlers subtract before calling LineAt. The
        // band is drawn before the text, which would otherwise be covered.
        misc::Poly<4> selection = m_lines[size_t(m_selected)]->GetPoly();
        for (auto& point : selection.Points)
            point.X += m_insets.Left;
        renderer->RenderFilledPoly4(selection, GetListColor(ListColorSelection));
    }
    for (const auto& line : m_lines)
        line->Draw(renderer);
}

void CListWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "list_template");
    m_selectSound = SoundName(look.GetValue("sound_on_select").c_str());
    SetInsets(ReadInsets(FindPartGroup(look, "insets")));
    ReadInsets(FindPartGroup(look, "label_insets"), m_labelInsets);
    const char* const colorKeys[4] = {"color_text_normal", "color_text_selected", "color_text_over", "color_selection"};
    // The enum value is the index into colorKeys, so the order of the keys must follow that of
    // ListColors.
    for (int key = ListColorTextNormal; key <= ListColorSelection; ++key)
        m_colors[ListColors(key)] = core::GetSettingColor(look, colorKeys[key]);
    const std::string& fontName = look.GetValue("font");
    m_font = fontName.empty() ? nullptr : core::CFontManager::Instance().GetItem(fontName.c_str());
    // Lines added before this load may hold no font or the previous one.
    for (const auto& line : m_lines)
        line->SetFont(m_font);
    int listHeight = 0;
    group.ReadValue("list_height", listHeight);
    SetListHeight(listHeight);

    // The old bar and background leave the widget tree before their pointers are replaced;
    // otherwise they would stay as children beside the new ones.
    if (m_scroll)
        RemoveWidget(m_scroll.get());
    RemoveWidget(m_background.get());
    PurgeDeadWidgets();
    if (!look.GetValue("scroll_template").empty()) {
        m_scroll = new CScrollWidget();
        m_scroll->Load(look, templates);
        m_scroll->AddFlags(HiddenDisabled);
        m_scroll->SetMouseWheelK(1.0f);
        if (m_font)
            m_scroll->SetButtonValue(1.0f);
    } else {
        m_scroll = nullptr;
    }
    // These lines are appended to those already there. AddLine lays them out against the old
    // background, which m_background holds until it is replaced below.
    if (const core::CSettingsGroup* strings = group.GetChildRef("strings"))
        for (const auto& entry : strings->GetChildren())
            if (entry->GetId().view() == "string")
                AddLine(misc::Utf8ToWide(entry->GetValue("text")));

    m_background = new CImageWidget(graphics::CImage(std::string_view(look.GetValue("background"))), Id(), 0, 0);
    // Measured only now, since the result depends on the font, the lines, the bar and the
    // background's texture.
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    m_background->GetImage().SetFlags(m_background->GetImage().GetFlags() | BackImageFlags);
    m_background->SetAnchors(AllAnchors);
    m_background->SetSize(m_size.X - GetScrollWidth(), m_size.Y);
    AddWidget(m_background);
    if (m_scroll) {
        m_scroll->SetValue(0);
        m_scroll->SetAnchors(RightSide);
        m_scroll->SetOffset(m_background->GetSize().X, 0);
        m_scroll->SetSize(0, m_size.Y);
        AddWidget(m_scroll);
    }

    const std::string& justification = look.GetValue("justification");
    const auto has = [&](const char* word) { return justification.find(word) != std::string::npos; };
    // Words are searched anywhere in the value, and the first match in each chain wins. "top
    // center" gives top and horizontally centred, "center" alone centres both ways, and "left"
    // alone leaves the vertical setting as it was.
    const JustificationH h = has("left")     ? JustifyLeft
                             : has("right")  ? JustifyRight
                             : has("center") ? JustifyCenterH
                                             : m_justificationH;
    const JustificationV v = has("top")      ? JustifyTop
                             : has("bottom") ? JustifyBottom
                             : has("center") ? JustifyCenterV
                                             : m_justificationV;
    SetLineJustifications(h, v);

    // Without a "selected" value the first line is selected and the parent is told. In an empty
    // list SelectLine rejects 0, and -1 starts with no selection.
    int selected = 0;
    group.ReadValue("selected", selected);
    SelectLine(selected, true);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
