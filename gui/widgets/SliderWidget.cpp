/*
 * Turns pointer positions into a fraction from 0 to 1 and draws that fraction as the thumb's
 * offset. The value is the master state: PlaceThumb derives the offset from it after a change of
 * value or size, and the pointer handlers go the other way through SetValueFromX. FreeRun is the
 * shared measure for both directions, so they agree on where a value lies. A press sets the
 * dragging flag, moves act only while it is set, and the release clears it.
 */
#include "gui/widgets/SliderWidget.h"

#include "core/settings/SettingsGroup.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ImageWidget.h"

#include <algorithm>
#include <cmath>

namespace kx::gui {

namespace {

constexpr unsigned AllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr uint32_t TrackImageFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;

} // namespace

CSliderWidget::CSliderWidget() : CSliderWidget(graphics::CImage(), graphics::CImage(), Id(), 0, 0) {}

// Broadcast moves and releases are requested on top of the caller's mask, because a drag must go
// on and end even when the pointer has left the slider.
CSliderWidget::CSliderWidget(const graphics::CImage& slider, const graphics::CImage& thumb, const Id& id, int layer,
                             unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_thumb(new CImageWidget(thumb, Id(), 0, 0)), m_track(new CImageWidget(slider, Id(), 0, 0))
{
    m_track->SetAnchors(AllAnchors);
    const misc::Vector<int> texture = slider.GetTextureSize();
    // Sizing comes before PlaceParts, which centres both images on the widget's height.
    SetSize(float(texture.X), float(texture.Y));
    PlaceParts();
}

CSliderWidget::~CSliderWidget() = default;

void CSliderWidget::PlaceParts()
{
    m_thumb->SetOffset(0, (m_size.Y - m_thumb->GetSize().Y) / 2);
    m_thumb->SetAnchors(AnchorLeft | AnchorTop);
    m_thumb->GetImage().SetFlags(m_thumb->GetImage().GetFlags() | graphics::CImage::FlagIntDest);
    m_track->GetImage().SetFlags(m_track->GetImage().GetFlags() | TrackImageFlags);
    m_track->SetOffset(0, (m_size.Y - m_track->GetSize().Y) / 2);
    AddWidget(m_track);
    AddWidget(m_thumb);
    PlaceThumb();
}

// The distance the thumb's left edge can travel: with a width of 200, insets of 10 on each side
// and a thumb 20 wide it is 160. It turns negative when the thumb is wider than the space between
// the insets.
float CSliderWidget::FreeRun() const
{
    return m_size.X - m_insets.Left - m_insets.Right - (m_thumb ? m_thumb->GetSize().X : 0);
}

void CSliderWidget::PlaceThumb()
{
    if (m_thumb)
        m_thumb->SetOffset(m_insets.Left + FreeRun() * m_value, m_thumb->GetOffset().Y);
}

void CSliderWidget::SetValue(float value, bool notify)
{
    // NaN from a script counts as 0.
    m_value = value >= 0 ? std::min(value, 1.0f) : 0.0f;
    // The thumb moves before the notification, so a listener finds the value and the thumb already
    // in agreement. The notification is sent even if the value stays the same.
    PlaceThumb();
    if (notify)
        OnValueChanged();
}

void CSliderWidget::OnValueChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("value_changed", this);
}

// The requested height is ignored: the taller of the two textures decides it. The thumb is placed
// again because the free run depends on the width.
void CSliderWidget::SetSize(float width, float)
{
    CWidget::SetSize(width, GetPreferredSize().Y);
    PlaceThumb();
}

CBaseWidget::FloatVector CSliderWidget::GetPreferredSize() const
{
    const misc::Vector<int> track = m_track ? m_track->GetImage().GetTextureSize() : misc::Vector<int>(0, 0);
    const misc::Vector<int> thumb = m_thumb ? m_thumb->GetImage().GetTextureSize() : misc::Vector<int>(0, 0);
    return {float(track.X), float(std::max(track.Y, thumb.Y))};
}

// The pointer marks the thumb's middle, hence the half width taken off. With a left inset of 10, a
// thumb 20 wide and a run of 160, x = 100 gives 80 / 160 = 0.5.
void CSliderWidget::SetValueFromX(int x)
{
    const float run = FreeRun();
    // The bounds are ordered by min and max because std::clamp needs the lower one first and the
    // run may be negative. With a run of -10, t lies between -10 and 0, and t / run still falls
    // between 0 and 1.
    const float t =
        std::clamp(float(x) - m_insets.Left - m_thumb->GetSize().X / 2, std::min(0.0f, run), std::max(0.0f, run));
    SetValue(run == 0 ? 0.0f : t / run, true);
}

bool CSliderWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    CWidget::OnMouseDown(pos, button, keyboardState, broadcast);
    const FloatVector at = m_thumb->GetOffset(), size = m_thumb->GetSize();
    const float x = float(pos.X), y = float(pos.Y);
    // The thumb is tested before the track it lies on: taking hold of it leaves the value alone
    // until the pointer moves or is released.
    if (x >= at.X && y >= at.Y && x < at.X + size.X && y < at.Y + size.Y) {
        m_dragging = true;
        CWidgetSounds::Play(m_sound);
        return true;
    }
    const float trackY = m_track->GetOffset().Y, trackH = m_track->GetSize().Y;
    if (x >= 0 && y >= trackY && x < m_size.X && y < trackY + trackH) {
        // The thumb jumps under the pointer, which now holds it: the drag that follows the press moves it on.
        SetValueFromX(pos.X);
        m_dragging = true;
        CWidgetSounds::Play(m_sound);
        return true;
    }
    return false;
}

bool CSliderWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    CWidget::OnMouseMove(pos, keyboardState, broadcast);
    if (!m_dragging)
        return false;
    // A move comes twice, to the widget under the pointer and then to every widget that asked for moves: the drag
    // follows it once, in the second delivery, which reaches the slider wherever the pointer is.
    if (broadcast)
        SetValueFromX(pos.X);
    return true;
}

bool CSliderWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    CWidget::OnMouseUp(pos, button, keyboardState, broadcast);
    const bool wasDragging = m_dragging;
    // Cleared before the last value is reported, so a listener asking IsDragging during that
    // report already gets false.
    m_dragging = false;
    if (!wasDragging)
        return false;
    SetValueFromX(pos.X);
    CWidgetSounds::Play(m_sound);
    return true;
}

void CSliderWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "slider_template");
    m_sound = SoundName(look.GetValue("sound").c_str());
    SetInsets(ReadInsets(FindPartGroup(look, "insets")));

    RemoveWidget(m_track.get());
    RemoveWidget(m_thumb.get());
    PurgeDeadWidgets();
    // Both parts are replaced before SetSize, since the preferred height is read from their
    // textures.
    m_track = new CImageWidget(graphics::CImage(std::string_view(look.GetValue("slider_image"))), Id(), 0, 0);
    m_track->SetAnchors(AllAnchors);
    m_thumb = new CImageWidget(graphics::CImage(std::string_view(look.GetValue("thumb_image"))), Id(), 0, 0);
    const misc::Vector<int> texture = m_track->GetImage().GetTextureSize();
    SetSize(float(texture.X), float(texture.Y));
    PlaceParts();

    float value = 0;
    group.ReadValue("value", value);
    // The look comes from the template, but the starting value from the widget's own group; it is
    // clamped and reported like any other change.
    SetValue(value, true);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
