/*
 * Runs a three-state checkbox built from child widgets: a label, a box with its mark, and a gray
 * pair that Load creates. Clicks and Load go through Check, which sets the visible parts, stores
 * the state and reports it through OnCheckChanged; SetUnspecifiedState swaps in the gray pair and
 * reports nothing. With a check time set, Check steers the timer and DoUpdate turns the timer's
 * time into the mark's alpha. Arrange places the parts and has to run again after the text or a
 * part is replaced.
 */
#include "gui/widgets/CheckboxWidget.h"

#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/time/TimeManager.h"
#include "core/time/Timer.h"
#include "graphics/text/FontManager.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"

#include <algorithm>

namespace kx::gui {

CCheckboxWidget::CCheckboxWidget()
    : CCheckboxWidget(graphics::CImage(), graphics::CImage(), nullptr, std::u16string(), Id(), 0, 0)
{
}

// Mouse moves are requested as broadcasts too, since a move outside the widget is what tells
// OnMouseMove that the pointer has left. The timer is held from here until the destructor calls
// Destroy on it.
CCheckboxWidget::CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check, graphics::CFont* font,
                                 const std::u16string& text, const Id& id, int layer, unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove), m_box(new CImageWidget(box, Id(), 0, 0)),
      m_check(new CImageWidget(check, Id(), 0, 0)), m_label(new CLabelWidget(font, text, Id(), 0, 0)),
      m_timer(core::CTimeManager::Instance().AttachTimer())
{
    m_timer->SetK(-1);
    m_timer->Pause(true);
    Arrange();
    AddWidget(m_label);
    AddWidget(m_box);
    AddWidget(m_check);
    graphics::Color color = m_check->GetColor();
    color.a = 0;
    m_check->SetColor(color);
    // The check time is still zero here, so this hides the mark by flag. OnCheckChanged is
    // virtual, but a call made during construction reaches this class's version, not an override.
    Check(false, true);
}

CCheckboxWidget::~CCheckboxWidget() { m_timer->Destroy(); }

// Puts label and box in a row and centres the mark on the box. With a 20 x 20 box, a 12 x 12 mark,
// a label 50 wide, an indent of 6 and the text on the left, the box goes to x 56, the mark to (60,
// 4), and the widget becomes 76 x 20. The label must exist; the other parts may be null.
void CCheckboxWidget::Arrange()
{
    const FloatVector box = m_box ? m_box->GetSize() : FloatVector{0, 0};
    const FloatVector check = m_check ? m_check->GetSize() : FloatVector{0, 0};
    const float labelWidth = m_label->GetPreferredSize().X;
    m_label->SetSize(labelWidth, box.Y);
    const FloatVector centred{(box.X - check.X) / 2, (box.Y - check.Y) / 2};
    FloatVector boxAt{0, 0};
    if (m_textLocation == 0) {
        m_label->SetOffset(0, 0);
        boxAt = {labelWidth + m_indent, 0};
    } else {
        m_label->SetOffset(box.X + m_indent, 0);
    }
    if (m_box)
        m_box->SetOffset(boxAt.X, boxAt.Y);
    if (m_check)
        m_check->SetOffset(boxAt.X + centred.X, boxAt.Y + centred.Y);
    if (m_grayBox)
        m_grayBox->SetOffset(boxAt.X, boxAt.Y);
    // Uses the offset worked out from the normal mark, so the gray mark is centred when both have
    // the same size.
    if (m_grayCheck)
        m_grayCheck->SetOffset(boxAt.X + centred.X, boxAt.Y + centred.Y);
    SetSize(labelWidth + box.X + m_indent, box.Y);
}

void CCheckboxWidget::SetText(const std::u16string& text)
{
    m_label->SetText(text);
    Arrange();
}

void CCheckboxWidget::Check(bool checked, bool notify)
{
    for (CImageWidget* shown : {m_check.get(), m_box.get()})
        if (shown)
            shown->RemFlags(FlagHidden);
    for (CImageWidget* gray : {m_grayCheck.get(), m_grayBox.get()})
        if (gray)
            gray->AddFlags(FlagHidden);
    if (m_check) {
        if (m_checkTime != 0) {
            m_timer->SetK(checked ? 1 : -1);
            // Starting from the full time lets an uncheck fade out from a solid mark and a check
            // show it solid at once. This tests the old state, so m_state may change only
            // afterwards.
            if (m_state == StateUnspecified)
                m_timer->SetTime(uint32_t(m_checkTime));
        } else if (checked) {
            m_check->RemFlags(FlagHidden);
        } else {
            m_check->AddFlags(FlagHidden);
        }
    }
    m_state = checked ? StateChecked : StateUnchecked;
    // The state is already stored, so a handler that calls IsChecked gets the new value. The
    // report goes out even if the state did not change.
    if (notify)
        OnCheckChanged();
}

void CCheckboxWidget::SetUnspecifiedState()
{
    m_state = StateUnspecified;
    if (m_checkTime != 0) {
        m_timer->SetK(-1);
        m_timer->SetTime(0);
    }
    for (CImageWidget* shown : {m_check.get(), m_box.get()})
        if (shown)
            shown->AddFlags(FlagHidden);
    for (CImageWidget* gray : {m_grayCheck.get(), m_grayBox.get()})
        if (gray)
            gray->RemFlags(FlagHidden);
}

void CCheckboxWidget::RunFadeTimer()
{
    if (m_timer->IsPaused())
        m_timer->Pause(false);
}

void CCheckboxWidget::OnCheckChanged()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("check_changed", this);
}

CBaseWidget::FloatVector CCheckboxWidget::GetPreferredSize() const
{
    if (!m_box)
        return {0, 0};
    const misc::Vector<int> texture = m_box->GetImage().GetTextureSize();
    return {float(texture.X) + m_label->GetSize().X, float(texture.Y)};
}

bool CCheckboxWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    CWidget::OnMouseMove(pos, keyboardState, broadcast);
    const bool inside =
        pos.X >= 0 && pos.Y >= 0 && pos.X < misc::SaturateTo<int>(m_size.X) && pos.Y < misc::SaturateTo<int>(m_size.Y);
    // Only a broadcast move can end the over state. m_over keeps the reports to one "overed" on
    // entry and one "lost_over" on exit, however many moves come between.
    if (broadcast && !inside) {
        if (m_over == 1 && GetParentWidget())
            GetParentWidget()->OnChildAction("lost_over", this);
        m_over = 0;
        return false;
    }
    if (m_over != 1) {
        m_over = 1;
        if (GetParentWidget())
            GetParentWidget()->OnChildAction("overed", this);
    }
    return true;
}

bool CCheckboxWidget::OnMouseDown(const IntVector&, MouseButtons, int, bool broadcast)
{
    // Refusing the broadcast pass keeps a press that arrives in both passes from toggling twice.
    if (broadcast)
        return false;
    // The unspecified state counts as not checked, so a click on it checks the box.
    Check(!IsChecked(), true);
    CWidgetSounds::Play(m_checkSound);
    CWidgetSounds::Play(IsChecked() ? m_checkedSound : m_uncheckedSound);
    return true;
}

void CCheckboxWidget::DoUpdate()
{
    if (m_checkTime == 0 || !m_check)
        return;
    // The timer runs below zero while fading out; its time is a signed count.
    const int time = int32_t(m_timer->GetTime());
    // Writing the clamped time back lets a change of direction show at once; otherwise a mark
    // checked long ago would first have to count down the surplus. At time 100 of 200 the alpha is
    // 127.
    const int t = std::clamp(time, 0, m_checkTime);
    if (t != time)
        m_timer->SetTime(uint32_t(t));
    graphics::Color color = m_check->GetColor();
    color.a = int16_t(std::clamp(int(float(t) / float(m_checkTime) * 255.0f), 0, 255));
    m_check->SetColor(color);
}

void CCheckboxWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    // The old parts must leave the child list while the members still point to them, or a second
    // Load would leave them beside the new ones.
    for (CWidget* part : {static_cast<CWidget*>(m_label.get()), static_cast<CWidget*>(m_box.get()),
                          static_cast<CWidget*>(m_check.get()), static_cast<CWidget*>(m_grayCheck.get()),
                          static_cast<CWidget*>(m_grayBox.get())})
        if (part)
            RemoveWidget(part);
    PurgeDeadWidgets();

    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "checkbox_template");
    const auto image = [&](const char* key) {
        return boost::intrusive_ptr<CImageWidget>(
            new CImageWidget(graphics::CImage(std::string_view(look.GetValue(key))), Id(), 0, 0));
    };
    m_box = image("box_image");
    m_check = image("check_image");
    m_grayBox = image("gray_box_image");
    m_grayCheck = image("gray_check_image");
    look.ReadValue("indent", m_indent);
    m_checkSound = SoundName(look.GetValue("sound_on_check").c_str());
    m_checkedSound = SoundName(look.GetValue("sound_on_check_true").c_str());
    m_uncheckedSound = SoundName(look.GetValue("sound_on_check_false").c_str());

    const std::string& fontName = look.GetValue("font");
    graphics::CFont* font = fontName.empty() ? nullptr : core::CFontManager::Instance().GetItem(fontName.c_str());
    m_label = new CLabelWidget(font, core::GetSettingText(group, "text", group.GetValue("text")), Id(), 0, 0);
    m_label->SetJustifications(JustifyLeft, JustifyCenterV);

    // Any other value keeps the side set before, which is right of the box by default.
    const std::string& location = look.GetValue("text_loc");
    if (location == "left")
        m_textLocation = 0;
    else if (location == "right")
        m_textLocation = 1;
    Arrange();

    float checkTime = float(m_checkTime);
    ReadMilliseconds(look, "check_time", checkTime);
    // The fraction is cut off, so a time below one millisecond becomes zero and the mark switches
    // without a fade.
    m_checkTime = int(checkTime);
    if (m_checkTime != 0)
        RunFadeTimer();

    AddWidget(m_label);
    AddWidget(m_box);
    AddWidget(m_check);
    AddWidget(m_grayCheck);
    AddWidget(m_grayBox);
    bool checked = false;
    group.ReadValue("checked", checked);
    // Has to follow the creation of the parts and the reading of the check time: it hides the new
    // gray pair and chooses between flag and fade.
    Check(checked, true);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
