/*
 * Turns presses, drags and wheel steps into a value between 0 and the maximum less one page, and
 * shows it as a thumb on a track between two buttons. BuildParts creates the four parts and LayOut
 * places and attaches them, in that order. User input ends in SetValue, which limits the value,
 * moves the thumb and tells the parent. Thumb length and position are derived from the track,
 * page, value and maximum, so a change to one of these must be followed by UpdateThumbSize or
 * UpdateThumbPosition.
 */
#include "gui/widgets/ScrollWidget.h"

#include "core/settings/SettingsGroup.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

namespace {

graphics::CImage NoImage() { return graphics::CImage(static_cast<graphics::CTexture*>(nullptr)); }

graphics::CImage ImageByName(const std::string& name) { return graphics::CImage(std::string_view(name)); }

// A value that is not a finite number reads as absent.
bool ReadFinite(const core::CSettingsGroup& group, const char* key, float& out)
{
    float value = 0;
    if (!group.ReadValue(key, value) || !std::isfinite(value))
        return false;
    // Written only on success, so a default the caller put in out survives a failed read.
    out = value;
    return true;
}

} // namespace

CScrollWidget::CScrollWidget() : CScrollWidget(NoImage(), NoImage(), NoImage(), NoImage(), true, Id(), 0, 0) {}

// The mouse move and mouse up broadcast bits are added whatever mask is passed, because dragging
// and button releases are handled in those two events.
CScrollWidget::CScrollWidget(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& top,
                             const graphics::CImage& bottom, bool vertical, const Id& id, int layer,
                             unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp), m_vertical(vertical)
{
    BuildParts(back, thumb, top, bottom);
    // The length is the longer of thumb and back plus both buttons: a 20 thumb, a 100 back and two
    // 16 buttons give 132, of which LayOut receives 100 as the track. The size must be set before
    // LayOut, which centres the parts across it.
    const FloatVector t = m_top->GetSize(), b = m_bottom->GetSize(), th = m_thumb->GetSize(), bk = m_back->GetSize();
    FloatVector size;
    if (m_vertical)
        size = {std::max({t.X, b.X, bk.X}), std::max(th.Y, bk.Y) + t.Y + b.Y};
    else
        size = {std::max(th.X, bk.X) + t.X + b.X, std::max({t.Y, b.Y, bk.Y})};
    SetSize(size.X, size.Y);
    LayOut(std::max(Along(th), Along(bk)));
    UpdateThumbSize();
}

CScrollWidget::~CScrollWidget()
{
    m_back = nullptr;
    m_bottom = nullptr;
    m_top = nullptr;
    m_thumb = nullptr;
}

// Only creates the parts; they are not children of the widget until LayOut adds them.
void CScrollWidget::BuildParts(const graphics::CImage& back, const graphics::CImage& thumb, const graphics::CImage& top,
                               const graphics::CImage& bottom)
{
    m_thumb = new CButtonWidget(thumb, nullptr, Id(), 0, 0);
    m_top = new CButtonWidget(top, nullptr, Id(), 0, 0);
    m_bottom = new CButtonWidget(bottom, nullptr, Id(), 0, 0);
    m_back = new CImageWidget(back, Id(), 0, 0);
}

// The track is the length between the two buttons. Since this also attaches the parts, call it
// once for each BuildParts. The back is anchored at both ends to stretch with the bar, while the
// end button is anchored to the far end only.
void CScrollWidget::LayOut(float track)
{
    const float W = m_size.X, H = m_size.Y;
    const FloatVector t = m_top->GetSize(), b = m_bottom->GetSize(), th = m_thumb->GetSize();
    graphics::CImage& image = m_back->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
    if (m_vertical) {
        m_back->SetOffset(0, t.Y);
        m_back->SetSize(W, track);
        m_back->SetAnchors(AnchorTop | AnchorBottom);
        m_thumb->SetOffset((W - th.X) / 2, t.Y);
        m_thumb->SetAnchors(AnchorTop);
        m_top->SetOffset((W - t.X) / 2, 0);
        m_top->SetAnchors(AnchorTop);
        m_bottom->SetOffset((W - b.X) / 2, t.Y + track);
        m_bottom->SetAnchors(AnchorBottom);
    } else {
        m_back->SetOffset(t.X, 0);
        m_back->SetSize(track, H);
        m_back->SetAnchors(AnchorLeft | AnchorRight);
        m_thumb->SetOffset(t.X, (H - th.Y) / 2);
        m_thumb->SetAnchors(AnchorLeft);
        m_top->SetOffset(0, (H - t.Y) / 2);
        m_top->SetAnchors(AnchorLeft);
        m_bottom->SetOffset(t.X + track, (H - b.Y) / 2);
        m_bottom->SetAnchors(AnchorRight);
    }
    AddWidget(m_back);
    AddWidget(m_thumb);
    AddWidget(m_top);
    AddWidget(m_bottom);
}

// The thumb covers the same share of the track as a page does of the maximum, rounded up: a track
// of 200, a page of 10 and a maximum of 100 give 20. The position is refreshed as well, because it
// depends on the same track.
void CScrollWidget::UpdateThumbSize()
{
    const float length = std::ceil(Along(m_back->GetSize()) * m_pageSize / m_maxValue);
    const FloatVector thumb = m_thumb->GetSize();
    if (m_vertical)
        m_thumb->SetSize(thumb.X, length);
    else
        m_thumb->SetSize(length, thumb.Y);
    UpdateThumbPosition();
}

// For a track of 200 that starts at 16, a value of 45 out of 100 puts the thumb at 16 + 90 = 106.
void CScrollWidget::UpdateThumbPosition()
{
    const float at = Along(m_back->GetOffset()) + Along(m_back->GetSize()) * m_value / m_maxValue;
    const FloatVector offset = m_thumb->GetOffset();
    if (m_vertical)
        m_thumb->SetOffset(offset.X, at);
    else
        m_thumb->SetOffset(at, offset.Y);
}

// Scales the value with the maximum to keep its relative place: 50 of 100 becomes 100 of 200. The
// maximum is at least 1 because it is used as a divisor. The parent is not told.
void CScrollWidget::SetMaxValue(float max)
{
    if (max < 1)
        max = 1;
    m_value *= max / m_maxValue;
    m_maxValue = max;
    // A page may not exceed the maximum, so a page of 10 shrinks to 5 when the maximum drops to 5.
    if (m_maxValue < m_pageSize)
        SetPageSize(m_maxValue);
    UpdateThumbSize();
}

void CScrollWidget::SetPageSize(float page)
{
    if (page < 1)
        page = 1;
    m_pageSize = std::min(page, m_maxValue);
    UpdateThumbSize();
}

// The top of the range is the maximum less a page, so 100 with a page of 10 stops at 90. The
// parent is told on every call, even if the value stays the same.
void CScrollWidget::SetValue(float value)
{
    if (value < 0)
        value = 0;
    else if (value > m_maxValue - m_pageSize)
        value = m_maxValue - m_pageSize;
    m_value = value;
    UpdateThumbPosition();
    OnValueChanged();
}

void CScrollWidget::OnValueChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("value_changed", this);
}

// Once the bar has a thickness, resizing changes only its length; a vertical bar ignores the new
// width and a horizontal one the new height.
void CScrollWidget::SetSize(float width, float height)
{
    if (m_vertical && m_size.X != 0)
        width = m_size.X;
    else if (!m_vertical && m_size.Y != 0)
        height = m_size.Y;
    CWidget::SetSize(width, height);
    if (m_thumb)
        UpdateThumbSize();
}

CBaseWidget::FloatVector CScrollWidget::GetPreferredSize() const
{
    // The back counts with its texture size, not its widget size, which LayOut has stretched to
    // the track.
    const FloatVector t = m_top->GetPreferredSize(), b = m_bottom->GetPreferredSize(), th = m_thumb->GetPreferredSize();
    const misc::Vector<int> tex = m_back->GetImage().GetTextureSize();
    const FloatVector bk{float(tex.X), float(tex.Y)};
    if (m_vertical)
        return {std::max({t.X, b.X, bk.X}), std::max(bk.Y, th.Y) + t.Y + b.Y};
    return {std::max(bk.X, th.X) + t.X + b.X, std::max({t.Y, b.Y, bk.Y})};
}

bool CScrollWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // Read before the children get the press, so that another press during a drag neither restarts
    // the drag nor replays its sound.
    const bool thumbWasPressed = m_thumb->GetButtonState() == CButtonWidget::StatePressed;
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast)) {
        if (thumbWasPressed)
            return true;
        if (m_thumb->GetButtonState() == CButtonWidget::StatePressed) {
            CWidgetSounds::Play(m_dragSound);
            // Remembers where on the thumb it was gripped, so the thumb does not jump to the
            // pointer on the first move.
            m_dragOffset = Along(pos) - Along(m_thumb->GetOffset());
        }
        return true;
    }
    if (m_back->GetPoly().IsContains(float(pos.X), float(pos.Y))) {
        CWidgetSounds::Play(m_setValueSound);
        // A press on the bare track moves one page towards the pointer: with a page of 10, a value
        // of 30 becomes 40 or 20.
        const float direction = Along(m_thumb->GetOffset()) <= Along(pos) ? 1.0f : -1.0f;
        SetValue(m_value + direction * m_pageSize);
        return true;
    }
    return false;
}

bool CScrollWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    CWidget::OnMouseMove(pos, keyboardState, broadcast);
    if (m_thumb->GetButtonState() != CButtonWidget::StatePressed)
        return false;
    // The distance the thumb can travel. It is about zero when the page equals the maximum, and
    // the division below would then fail.
    const float free = Along(m_back->GetSize()) - Along(m_thumb->GetSize());
    if (std::fabs(free) < 0.01f)
        return false;
    // The inverse of UpdateThumbPosition. With a track of 200, a thumb of 20, a page of 10 and a
    // maximum of 100, a thumb 90 along the track gives 90 * 90 / 180 = 45.
    SetValue((Along(pos) - m_dragOffset - Along(m_back->GetOffset())) * (m_maxValue - m_pageSize) / free);
    return true;
}

bool CScrollWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    const auto pressed = [](const CButtonWidget& b) { return b.GetButtonState() == CButtonWidget::StatePressed; };
    // The states are taken before the base handles the release; a part that was pressed before and
    // is not afterwards is the one let go. The buttons therefore act on release, not on press.
    const bool top = pressed(*m_top), bottom = pressed(*m_bottom), thumb = pressed(*m_thumb);
    if (!CWidget::OnMouseUp(pos, button, keyboardState, broadcast))
        return false;
    if (top && !pressed(*m_top)) {
        CWidgetSounds::Play(m_buttonSound);
        SetValue(m_value - m_buttonValue);
    } else if (bottom && !pressed(*m_bottom)) {
        CWidgetSounds::Play(m_buttonSound);
        SetValue(m_value + m_buttonValue);
    } else if (thumb && !pressed(*m_thumb)) {
        CWidgetSounds::Play(m_dragSound);
    }
    return true;
}

bool CScrollWidget::OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseWheel(pos, steps, keyboardState, broadcast))
        return true;
    // Positive steps lower the value. The event counts as handled even when the value is already
    // at an end of its range.
    SetValue(m_value - float(steps) * m_wheelK);
    return true;
}

void CScrollWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    // The old parts must be detached before BuildParts overwrites the pointers to them, or they
    // would stay children beside the new ones.
    for (CWidget* part : {static_cast<CWidget*>(m_back.get()), static_cast<CWidget*>(m_thumb.get()),
                          static_cast<CWidget*>(m_top.get()), static_cast<CWidget*>(m_bottom.get())})
        RemoveWidget(part);
    PurgeDeadWidgets();
    // Images, sounds and orientation are read from look, while the numbers further down come from
    // the widget's own group.
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "scroll_template");
    m_dragSound = SoundName(look.GetValue("sound_on_drag_and_drop").c_str());
    m_buttonSound = SoundName(look.GetValue("sound_on_button_press").c_str());
    m_setValueSound = SoundName(look.GetValue("sound_on_set_value").c_str());
    look.ReadValue("vertical", m_vertical);
    BuildParts(ImageByName(look.GetValue("back_image")), ImageByName(look.GetValue("thumb_image")),
               ImageByName(look.GetValue("top_image")), ImageByName(look.GetValue("bottom_image")));
    // The preferred size is taken whole: the orientation may have changed.
    const FloatVector preferred = GetPreferredSize();
    CWidget::SetSize(preferred.X, preferred.Y);
    const FloatVector t = m_top->GetSize(), b = m_bottom->GetSize();
    LayOut(m_vertical ? m_size.Y - t.Y - b.Y : m_size.X - t.X - b.X);
    // The order matters: the page is capped by the maximum, and the value by both. A missing
    // maximum or page reads as 0, which the setters raise to 1.
    float value = 0;
    ReadFinite(group, "max_value", value);
    SetMaxValue(value);
    value = 0;
    ReadFinite(group, "page_size", value);
    SetPageSize(value);
    value = 0;
    ReadFinite(group, "value", value);
    SetValue(value);
    // No reset to 0 here: a missing wheel or button step keeps the value it already had.
    ReadFinite(group, "mouse_wheel_k", m_wheelK);
    ReadFinite(group, "button_value", m_buttonValue);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
