/*
 * Runs a push button made of four state pictures cut from one texture, with an optional label. The
 * mouse handlers change m_state and the direction of m_timer; DoUpdate turns the timer's time into
 * a cross-fade between the two pictures that BeginStateFade chose. State and fade pair are
 * separate: a normal button already holds the pair normal/over and merely runs it backwards.
 * Direction -1 leads to the second picture of the pair, 1 back to the first. The parent hears of
 * hovering and presses through OnChildAction.
 */
#include "gui/widgets/ButtonWidget.h"

#include "core/settings/SettingReaders.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "core/time/TimeManager.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TexturesAlpha.h"
#include "gui/Cursor.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"

#include <algorithm>

namespace kx::gui {

namespace {

constexpr unsigned AllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

int16_t Clamp255(int v) { return int16_t(std::clamp(v, 0, 255)); }

} // namespace

// With a null texture SetStateImages does nothing, so the button has no pictures, no label and
// size 0 x 0 until Load fills it.
CButtonWidget::CButtonWidget()
    : CButtonWidget(graphics::CImage(static_cast<graphics::CTexture*>(nullptr)), nullptr, Id(), 0, 0)
{
}

// The two broadcast flags are added whatever the caller asks for: the button learns from
// broadcasts that the pointer has left it, or that a press was released elsewhere.
CButtonWidget::CButtonWidget(const graphics::CImage& image, const LabelPtr& label, const Id& id, int layer,
                             unsigned broadcastMask)
    : CWidget(id, layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_timer(core::CTimeManager::Instance().AttachTimer())
{
    SetStateImages(image);
    m_label = label;
    // Added after the pictures, since later children lie above earlier ones.
    if (m_label)
        AddWidget(m_label);
    const FloatVector labelSize = m_label ? m_label->GetSize() : FloatVector{0, 0};
    const misc::Vector<int> texture = image.GetTextureSize();
    // The texture holds four pictures side by side, so one is a quarter of its width: a 256 x 32
    // texture with an 80 x 20 label gives 80 x 32.
    if (image.GetTexture())
        SetSize(std::max(labelSize.X, float(texture.X / 4)), std::max(labelSize.Y, float(texture.Y)));
    else
        SetSize(labelSize.X, labelSize.Y);
    ShowNormal();
}

CButtonWidget::~CButtonWidget() { m_timer->Destroy(); }

// Replaces the four pictures, or returns false and keeps the old ones when the image has no
// texture or surface. The new pictures start hidden; BeginStateFade or DisableButton must follow
// to show one.
bool CButtonWidget::SetStateImages(const graphics::CImage& image)
{
    const graphics::CTexture* texture = image.GetTexture();
    if (!texture || !texture->GetSurface())
        return false;
    // The texture may be just a part of its surface, so the fractions are turned into surface
    // pixels. On a surface 1024 wide, u from 0.25 to 0.5 is 256 pixels from 256 on, and the states
    // start at 256, 320, 384 and 448.
    const graphics::UVRect uv = texture->GetSurfaceRect();
    const float surfaceW = float(texture->GetSurface()->GetWidth()),
                surfaceH = float(texture->GetSurface()->GetHeight());
    const float w = (uv.u2 - uv.u1) * surfaceW, h = (uv.v2 - uv.v1) * surfaceH;
    const int stateWidth = int(w) / 4;
    misc::Rect<int> source{int(surfaceW * uv.u1), int(surfaceH * uv.v1), stateWidth, int(h)};
    for (int state = StateNormal; state <= StateDisabled; ++state) {
        if (m_images[state])
            RemoveWidget(m_images[state]);
        // Each state gets its own copy of the image, because the source rectangle set below
        // differs from state to state.
        auto picture = boost::intrusive_ptr<CImageWidget>(new CImageWidget(graphics::CImage(image), Id(), 0, 0));
        picture->SetSize(m_size.X, m_size.Y);
        picture->SetAnchors(AllAnchors);
        graphics::CImage& cut = picture->GetImage();
        cut.SetSourceRect(source);
        cut.SetFlags(cut.GetFlags() | graphics::CImage::FlagIntDest | graphics::CImage::FlagBoxImage);
        picture->AddFlags(FlagHidden);
        picture->SetSize(m_size.X, m_size.Y);
        m_images[state] = picture;
        source.X += stateWidth;
    }
    // Back to front 3, 2, 1, 0: the fading picture always has the lower index and lies above.
    for (int state = StateDisabled; state >= StateNormal; --state)
        AddWidget(m_images[state]);
    return true;
}

// Shows the two pictures of the pair and hides the others. The timer's time is not set here, so a
// new pair takes up the fade where the last one stood: after a finished hover the time is 0, and
// the pressed picture appears at the next update without a fade.
void CButtonWidget::BeginStateFade(int from, int to)
{
    m_fadeFrom = from;
    m_fadeTo = to;
    m_timer->SetK(-1);
    for (int state = StateNormal; state <= StateDisabled; ++state) {
        CImageWidget* picture = m_images[state].get();
        if (!picture)
            continue;
        graphics::Color color = picture->GetColor();
        color.a = 255;
        picture->SetColor(color);
        if (state == from || state == to)
            picture->RemFlags(FlagHidden);
        else
            picture->AddFlags(FlagHidden);
    }
    if (m_label && from >= 0 && from < 4)
        m_label->SetColor(m_labelColors[from]);
}

// The fade pair is set up for the pointer's arrival, but runs towards the normal picture: a button that the pointer
// has not reached is not highlighted, however it came to be made or enabled.
void CButtonWidget::ShowNormal()
{
    BeginStateFade(StateNormal, StateOver);
    // Must come after BeginStateFade, which has just set -1.
    m_timer->SetK(1);
}

void CButtonWidget::DoUpdate()
{
    // An equal pair means no fade; DisableButton relies on this to keep the disabled look.
    if (m_fadeFrom == m_fadeTo || m_fadeFrom < 0 || m_fadeFrom > 3 || m_fadeTo < 0 || m_fadeTo > 3)
        return;
    CImageWidget* from = m_images[m_fadeFrom].get();
    CImageWidget* to = m_images[m_fadeTo].get();
    if (!from || !to)
        return;
    graphics::Color a = from->GetColor();
    graphics::Color c = m_labelColors[m_fadeFrom];
    const bool fadingOut = m_timer->GetK() < 0;
    // No fade time: jump to the end the timer is heading for, which also avoids a division by zero
    // below.
    if (m_fadeTime == 0) {
        a.a = fadingOut ? 0 : 255;
        c = m_labelColors[fadingOut ? m_fadeTo : m_fadeFrom];
    } else {
        // The timer counts down below zero while fading out; its time is a signed count.
        int t = int32_t(m_timer->GetTime());
        // The limited time is written back, so that a change of direction acts at once. With a
        // fade of 200 ms, a hover of 5 s would otherwise leave the time at -4800, and the way back
        // would seem stuck for almost 5 s.
        t = t < 0 ? 0 : (float(t) > m_fadeTime ? misc::SaturateTo<int>(m_fadeTime) : t);
        m_timer->SetTime(uint32_t(t));
        // f is the share of the first picture, g that of the second. With a fade time of 200 and t
        // = 50, f is 0.25: the first picture gets alpha 63 and the label's colour is three
        // quarters of the way to the second.
        const float f = float(t) / m_fadeTime, g = 1 - f;
        a.a = Clamp255(int(f * 255));
        a = graphics::Color(a.a, Clamp255(a.r), Clamp255(a.g), Clamp255(a.b));
        const graphics::Color& cf = m_labelColors[m_fadeFrom];
        const graphics::Color& ct = m_labelColors[m_fadeTo];
        const auto mix = [&](int16_t x, int16_t y) { return Clamp255(int(float(x) + float(y - x) * g)); };
        c = graphics::Color(mix(cf.a, ct.a), mix(cf.r, ct.r), mix(cf.g, ct.g), mix(cf.b, ct.b));
    }
    from->SetColor(a);
    graphics::Color toColor = to->GetColor();
    // The lower picture stays opaque during the fade, so the background does not shine through.
    // Once the upper one is fully opaque the lower goes, or it would show through the upper one's
    // transparent parts.
    toColor.a = a.a != 255 ? 255 : 0;
    to->SetColor(toColor);
    if (m_label)
        m_label->SetColor(c);
}

bool CButtonWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    CWidget::OnMouseMove(pos, keyboardState, broadcast);
    if (m_state == StateDisabled)
        return false;
    // A routed move counts as over the button without a test; a broadcast one is tested, which is
    // how leaving is noticed.
    if (broadcast && !IsContains(pos)) {
        LosePointer();
        return false;
    }
    CCursor::Instance().SetCursorType(CCursor::CursorHand);
    m_timer->SetK(-1);
    // Sound and message come on entry, not at each move. A pressed button keeps its state, so that
    // a release can still count as a click.
    if (m_state != StatePressed && m_state != StateOver) {
        CWidgetSounds::Play(m_overSound);
        m_state = StateOver;
        if (GetParentWidget())
            GetParentWidget()->OnChildAction("overed", this);
    }
    return true;
}

// A pressed button fades back but stays pressed: dragging out, back in and releasing there is
// still a click.
void CButtonWidget::LosePointer()
{
    if (m_state == StateDisabled)
        return;
    if (m_state != StatePressed) {
        // The parent is told while the state is still StateOver.
        if (m_state == StateOver && GetParentWidget())
            GetParentWidget()->OnChildAction("lost_over", this);
        m_state = StateNormal;
    }
    m_timer->SetK(1);
}

bool CButtonWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    CWidget::OnMouseDown(pos, button, keyboardState, broadcast);
    // A broadcast press does not press the button, even if it lies within it.
    if (m_state == StateDisabled || broadcast)
        return false;
    m_state = StatePressed;
    BeginStateFade(StateOver, StatePressed);
    return true;
}

bool CButtonWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    CWidget::OnMouseUp(pos, button, keyboardState, broadcast);
    const bool inside = IsContains(pos);
    if (m_state == StateDisabled) {
        // Every release reaches the button twice (routed, then broadcast): the refusal sounds once.
        if (inside && !broadcast)
            CWidgetSounds::Play(m_disabledPressSound);
        return false;
    }
    // Read before the state changes below. The first delivery of a release ends StatePressed, so
    // the second finds wasPressed false and the click is reported once.
    const bool wasPressed = m_state == StatePressed;
    if (wasPressed)
        BeginStateFade(StateNormal, StateOver);
    // Set before OnButtonPressed: the parent may disable the button in its handler, and setting
    // the state afterwards would undo that.
    m_state = inside ? StateOver : StateNormal;
    if (inside && wasPressed)
        OnButtonPressed();
    return !broadcast;
}

bool CButtonWidget::OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast)
{
    // Taken as a left press, so the release that follows makes a click of its own and quick
    // clicking loses none.
    return OnMouseDown(pos, LeftButton, keyboardState, broadcast);
}

void CButtonWidget::OnButtonPressed()
{
    CWidgetSounds::Play(m_pressedSound);
    if (GetParentWidget())
        GetParentWidget()->OnChildAction("pressed", this);
}

// Does nothing if the button is already in the wanted state. Enabling compares with StateNormal
// alone, so enabling a hovered or pressed button sets it back to normal.
void CButtonWidget::DisableButton(bool disable)
{
    const int state = disable ? StateDisabled : StateNormal;
    if (state == m_state)
        return;
    m_state = state;
    if (disable) {
        // Makes the pair equal, so DoUpdate leaves the pictures and the label's colour set here
        // alone.
        m_fadeFrom = m_fadeTo;
        for (int i = StateNormal; i <= StateDisabled; ++i) {
            if (!m_images[i])
                continue;
            if (i == StateDisabled)
                m_images[i]->RemFlags(FlagHidden);
            else
                m_images[i]->AddFlags(FlagHidden);
        }
        if (m_label)
            m_label->SetColor(m_labelColors[StateDisabled]);
    } else {
        ShowNormal();
    }
}

// Without a label the text is dropped, and GetText returns an empty string.
void CButtonWidget::SetText(const std::u16string& text)
{
    if (m_label)
        m_label->SetText(text);
}

std::u16string CButtonWidget::GetText() const { return m_label ? m_label->GetText() : std::u16string(); }

// Stores the colour and ignores a state out of range. The label takes it when a fade step or a
// change of state next applies colours; one already disabled keeps its colour until then.
void CButtonWidget::SetLabelColor(int state, const graphics::Color& color)
{
    if (state >= StateNormal && state <= StateDisabled)
        m_labelColors[state] = color;
}

void CButtonWidget::SetSounds(const SoundName& pressed, const SoundName& over, const SoundName& disabledPress)
{
    m_pressedSound = pressed;
    m_overSound = over;
    m_disabledPressSound = disabledPress;
}

// The rectangle is tested first; with m_useAlpha the pixel under the point must also be visible.
// Loaded masks decide alone, and otherwise the texture's own pixels are read.
bool CButtonWidget::IsContains(const IntVector& local) const
{
    if (!CWidget::IsContains(local))
        return false;
    if (!m_useAlpha || !m_images[StateNormal])
        return true;
    const graphics::CImage& image = m_images[StateNormal]->GetImage();
    graphics::CTexture* texture = image.GetTexture();
    if (!texture)
        return false;
    const graphics::CTexturesAlpha& masks = graphics::CTexturesAlpha::Instance();
    if (masks.IsLoaded())
        return masks.IsPixelOpaque(*texture, local.X, local.Y);
    const int frame = texture->GetFrameByTime(int(image.GetTime()));
    // The pixels must be in a buffer to be read, so one is made and filled at the first test that
    // finds none.
    if (!texture->SurfaceIsBuffer()) {
        texture->CreateBuffer();
        texture->LoadBuffer();
    }
    const uint32_t* pixel = texture->GetPixelPtr(local.X, local.Y, frame);
    // The top byte is alpha, and any value but 0 is a hit: 0x01FFFFFF counts, 0x00FFFFFF does not.
    // No pixel at all is a miss.
    return pixel && (*pixel >> 24) != 0;
}

void CButtonWidget::SetSize(float width, float height)
{
    // Needs a picture to measure by, and at least one step that is not 0; otherwise the size is
    // taken as given.
    if ((m_tileStepX != 0 || m_tileStepY != 0) && m_images[StateNormal])
        SnapToTileStep(m_images[StateNormal]->GetImage().GetTextureSize(), m_tileStepX, m_tileStepY, width, height);
    CWidget::SetSize(width, height);
}

// The larger of the label and one state picture, on each axis separately.
CBaseWidget::FloatVector CButtonWidget::GetPreferredSize() const
{
    FloatVector size{0, 0};
    if (m_label)
        size = m_label->GetPreferredSize();
    if (m_images[StateNormal]) {
        const misc::Vector<int> texture = m_images[StateNormal]->GetImage().GetTextureSize();
        size.X = std::max(float(texture.X / 4), size.X);
        size.Y = std::max(float(texture.Y), size.Y);
    }
    return size;
}

void CButtonWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    // The look (pictures, sounds, colours, fade) is read from the template; the text and the
    // disabled flag come from the widget's own group.
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "button_template");
    ReadTileStep(look, "tile_step_x", m_tileStepX);
    ReadTileStep(look, "tile_step_y", m_tileStepY);
    ReadMilliseconds(look, "image_fade_time", m_fadeTime);
    SetSounds(SoundName(look.GetValue("sound_on_press").c_str()), SoundName(look.GetValue("sound_on_over").c_str()),
              SoundName(look.GetValue("sound_on_disabled_press").c_str()));
    SetStateImages(graphics::CImage(std::string_view(look.GetValue("image"))));
    if (!look.GetValue("label_template").empty()) {
        // A button loaded before already has a label as its child; it must go before the pointer
        // is replaced.
        if (m_label)
            RemoveWidget(m_label);
        m_label = new CLabelWidget();
        m_label->Load(look, templates);
        m_label->SetAnchors(AllAnchors);
        m_label->SetText(core::GetSettingText(group, "text", group.GetValue("text")));
        // Fitted to its text here, so that GetPreferredSize below can measure it; it gets the
        // button's full size afterwards.
        m_label->ResizeToFitText(true);
    }
    const FloatVector preferred = GetPreferredSize();
    SetSize(preferred.X, preferred.Y);
    if (m_label) {
        m_label->SetSize(m_size.X, m_size.Y);
        AddWidget(m_label);
    }
    const char* const colorKeys[4] = {"color_normal", "color_over", "color_pressed", "color_disabled"};
    for (int state = StateNormal; state <= StateDisabled; ++state) {
        // A missing key leaves that state's colour as it was. The colours are read before
        // BeginStateFade and DisableButton, which put them on the label.
        if (look.IsValue(colorKeys[state]))
            m_labelColors[state] = core::GetSettingColor(look, colorKeys[state]);
    }
    BeginStateFade(StateNormal, StateOver);
    m_timer->SetK(1);
    // Starts at the full fade time, where the normal picture is opaque. From 0 the button would
    // appear highlighted and fade to normal.
    m_timer->SetTime(uint32_t(misc::SaturateTo<int>(m_fadeTime)));
    m_state = 4; // no state: the next step always applies
    DisableButton(group.GetValue("disabled") == "true");
    look.ReadValue("use_alpha", m_useAlpha);
    // Read after the template's value, so that the widget's own setting wins.
    group.ReadValue("use_alpha", m_useAlpha);
    CWidget::Load(group, templates);
}

} // namespace kx::gui
