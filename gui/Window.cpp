/*
 * Builds a top-level window from its settings group and a template, then runs it: events, script
 * handlers, dragging, tool tip, open and close sounds. Load picks the template, reads the look and
 * the script names, makes the background image a child and then lets the base class load the rest.
 * Events enter through Forwarding and reach the plain window behaviour through the Super methods.
 * The tool tip's label and box are not children, so the window places, updates and draws them
 * itself. Tile steps have to be known before the window is sized, because SetSize snaps by them.
 */
#include "gui/Window.h"

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/misc/ValueMath.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingReaders.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "graphics/Renderer.h"
#include "gui/EffectFactory.h"
#include "gui/LuaHandlerCalls.h"
#include "gui/Widget.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetSounds.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/LabelWidget.h"
#include "script/lua/Lua.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kx::gui {

namespace {

constexpr unsigned AllAnchors = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr uint32_t BackgroundImageFlags = graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest;

// Zero means not set: GetDesignResolution then goes on to its fixed size.
CBaseWidget::IntVector g_designResolution{0, 0};

// The words of "label_justification": a direction with none of its words is centred.
std::pair<JustificationH, JustificationV> ParseJustification(const std::string& text)
{
    // A plain substring search, so the order of the words and what separates them do not matter.
    // "left" wins over "right" and "top" over "bottom": "top right" gives JustifyRight and
    // JustifyTop, an empty text centres both ways.
    const auto has = [&](const char* word) { return text.find(word) != std::string::npos; };
    const JustificationH h = has("left") ? JustifyLeft : has("right") ? JustifyRight : JustifyCenterH;
    const JustificationV v = has("top") ? JustifyTop : has("bottom") ? JustifyBottom : JustifyCenterV;
    return {h, v};
}

// Where a bound pair is the wrong way round (the window is larger than the screen) it is swapped.
void ClampAxis(float& value, float low, float high)
{
    // std::clamp is undefined for a low bound above the high one. A window 1200 wide on a screen
    // of 1024 comes with the bounds 0 and -176; swapped, they let it slide from -176 to 0, so that
    // either edge can be brought into view.
    if (low > high)
        std::swap(low, high);
    value = std::clamp(value, low, high);
}

// The upright box around four corners; for a turned quadrilateral it is larger than the shape
// itself.
misc::Rect<float> BoundingRect(const misc::Poly<4>& poly)
{
    float left = poly[0].X, right = poly[0].X, top = poly[0].Y, bottom = poly[0].Y;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, poly[i].X), right = std::max(right, poly[i].X);
        top = std::min(top, poly[i].Y), bottom = std::max(bottom, poly[i].Y);
    }
    return {left, top, right - left, bottom - top};
}

} // namespace

CWindow::CWindow() : Forwarding(Id()) {}

CWindow::CWindow(const graphics::CImage& background, const Id& id) : Forwarding(id)
{
    // The window takes the picture's size while the picture is neither anchored nor a child, so
    // this first sizing cannot stretch it. Anchors and AddWidget follow once both sizes agree.
    m_background = new CImageWidget(graphics::CImage(background), Id(), 0, 0);
    const FloatVector size = m_background->GetSize();
    SetSize(size.X, size.Y);
    m_background->SetAnchors(AllAnchors);
    graphics::CImage& image = m_background->GetImage();
    // The flags are added to those the image already has; setting them alone would drop the
    // others.
    image.SetFlags(image.GetFlags() | BackgroundImageFlags);
    AddWidget(m_background);
}

CWindow::~CWindow() = default;

void CWindow::SetSize(float width, float height)
{
    // Snapping needs the background's texture size, so without a background the size passes
    // unchanged. The window may end up with another size than the one asked for: callers that need
    // the real one read m_size afterwards, as Load does.
    if ((m_tileStepX != 0 || m_tileStepY != 0) && m_background)
        SnapToTileStep(m_background->GetImage().GetTextureSize(), m_tileStepX, m_tileStepY, width, height);
    CBaseWindow::SetSize(width, height);
}

CBaseWidget::FloatVector CWindow::GetPreferredSize() const
{
    // The size of the texture itself, whatever size the window or its background has been given
    // since.
    if (!m_background)
        return {0, 0};
    const misc::Vector<int> size = m_background->GetImage().GetTextureSize();
    return {float(size.X), float(size.Y)};
}

// --- events -------------------------------------------------------------------------------------------------

void CWindow::OnChildAction(const char* action, CWidget* sender)
{
    CBaseWidget::OnChildAction(action, sender);
    // A handler table takes precedence: with one named, the on_action_script text is not run, even
    // if both are set. The script also needs a host, which Load leaves null for a window with no
    // "lua" value.
    if (!m_handlers.GetTable().empty())
        Tell(CLuaHandlers::EventChildAction, action, sender);
    else if (lua::CLua* host = m_handlers.GetHost(); host && !m_onActionScript.empty())
        luacall::CallVoid(*host, m_onActionScript.c_str(), this, action, sender);
}

bool CWindow::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    // During a drag the moves stop here: Forwarding, and with it the widgets, does not get them.
    if (m_dragging) {
        DragTo(pos);
        return true;
    }
    return Forwarding::OnMouseMove(pos, keyboardState, broadcast);
}

bool CWindow::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // Widgets and handlers have the first claim on a press; a drag can start just from one that
    // nobody took.
    if (Forwarding::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    // The manager delivers a press a second time as a broadcast. That pass must leave the drag
    // state set by the first one alone.
    if (broadcast)
        return false;
    // The far edges are outside: a window 100 wide takes a press at X 0 to 99. The button is not
    // looked at, so any of them can drag.
    m_dragging = m_canDrag && pos.X >= 0 && pos.Y >= 0 && float(pos.X) < m_size.X && float(pos.Y) < m_size.Y;
    m_dragAnchor = {float(pos.X), float(pos.Y)};
    return m_dragging;
}

bool CWindow::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    // Cleared before the release is passed on, so the drag ends even if a widget or handler takes
    // the event.
    m_dragging = false;
    return Forwarding::OnMouseUp(pos, button, keyboardState, broadcast);
}

// The Super methods name CBaseWindow explicitly, which bypasses virtual dispatch. An unqualified
// call would start again at the overriding handler instead of reaching the plain window behaviour.
bool CWindow::SuperOnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast)
{
    return CBaseWindow::OnChar(character, keyboardState, keyData, broadcast);
}
bool CWindow::SuperOnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast)
{
    return CBaseWindow::OnKeyDown(key, keyboardState, keyData, broadcast);
}
bool CWindow::SuperOnKeyUp(int key, int keyboardState, uint32_t keyData, bool broadcast)
{
    return CBaseWindow::OnKeyUp(key, keyboardState, keyData, broadcast);
}
bool CWindow::SuperOnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    // Going through CWindow::OnMouseMove here would repeat its drag test.
    return CBaseWindow::OnMouseMove(pos, keyboardState, broadcast);
}
bool CWindow::SuperOnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    return CBaseWindow::OnMouseDown(pos, button, keyboardState, broadcast);
}
bool CWindow::SuperOnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    return CBaseWindow::OnMouseUp(pos, button, keyboardState, broadcast);
}
bool CWindow::SuperOnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast)
{
    return CBaseWindow::OnDoubleClick(pos, keyboardState, broadcast);
}
bool CWindow::SuperOnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    return CBaseWindow::OnMouseWheel(pos, steps, keyboardState, broadcast);
}

// --- dragging -----------------------------------------------------------------------------------------------

void CWindow::DragTo(const IntVector& pos)
{
    const FloatVector offset = m_offset;
    // The offset cancels out: delta is the distance of pos from the press point.
    const FloatVector delta{float(pos.X) + offset.X - m_dragAnchor.X - offset.X,
                            float(pos.Y) + offset.Y - m_dragAnchor.Y - offset.Y};
    // The limits are those of the screen, while SetOffset takes the window's own offset. So the
    // absolute position is clamped and the offset changes by the difference. With a window 300
    // wide on 1024, maxX is 724: at absolute X 700 a delta of 50 asks for 750, gets 724, and the
    // offset grows by 24.
    const FloatVector absolute = GetAbsPos(true);
    const IntVector resolution = GetDesignResolution();
    // Subtracted in 64 bits, since a saturated size could overflow an int.
    const float maxX = float(int64_t(resolution.X) - misc::SaturateTo<int>(m_size.X));
    const float maxY = float(int64_t(resolution.Y) - misc::SaturateTo<int>(m_size.Y));
    float x = absolute.X + delta.X, y = absolute.Y + delta.Y;
    ClampAxis(x, 0, maxX);
    ClampAxis(y, 0, maxY);
    SetOffset(offset.X + (x - absolute.X), offset.Y + (y - absolute.Y));
}

void CWindow::SetDesignResolution(const IntVector& resolution) { g_designResolution = resolution; }

// The running application's renderer comes first, then the size given to SetDesignResolution, then
// 1024 by 768. A source counts if both of its dimensions are set; one with a zero falls through to
// the next, so the result is never empty.
CBaseWidget::IntVector CWindow::GetDesignResolution()
{
    if (core::CApplication* app = core::CApplication::Instance()) {
        uint32_t width = 0, height = 0;
        app->GetRenderer().GetSourceResolution(width, height);
        if (width && height)
            return {int(width), int(height)};
    }
    if (g_designResolution.X > 0 && g_designResolution.Y > 0)
        return g_designResolution;
    return {1024, 768};
}

// --- tool tip -----------------------------------------------------------------------------------------------

void CWindow::ShowToolTip(const IntVector& position, const std::u16string& text)
{
    // A look without "label_template" has no tool tip; the call then does nothing.
    if (!m_toolTipLabel)
        return;
    CLabelWidget& label = *m_toolTipLabel;
    label.SetText(text);
    // Clears FlagHidden, which is what DoDraw tests.
    label.SetFlags(0);
    // Set anew for each tip: an earlier, too wide one may have switched word breaking on and left
    // its own width on the label.
    label.SetWordBreak(m_toolTipWraps);
    if (m_toolTipWraps)
        label.SetSize(m_toolTipWidth, 0);
    label.ResizeToFitText(true);
    // A tip wider than its window is broken into lines as wide as the window holds, box and all: kept inside the
    // window, it neither runs past its frame nor over another program's part of the screen.
    const float room = m_size.X + float(m_toolTipBackground ? m_toolTipInsets.Left + m_toolTipInsets.Right : 0);
    // Negative insets make the box larger than the label. In a window 400 wide with insets of -8
    // left and right, room is 384: a label that wide gets a box of exactly 400. With less than one
    // unit of room there is no usable line width, and the tip stays unbroken.
    if (label.GetSize().X > room && room >= 1) {
        label.SetWordBreak(true);
        label.SetSize(std::floor(room), 0);
        label.ResizeToFitText(true);
    }
    const FloatVector size = label.GetSize();
    // Centred on the position horizontally, with its top edge there.
    label.SetOffset(float(position.X) - size.X / 2, float(position.Y));
    misc::Rect<float> r{label.GetOffset().X, label.GetOffset().Y, size.X, size.Y};
    if (m_toolTipBackground) {
        const Insets<int>& in = m_toolTipInsets;
        // From here r is the box, not the label: with insets of -8 a label at 352, 50 wide, gives
        // a box at 344, 66 wide.
        r = {r.X + float(in.Left), r.Y + float(in.Top), r.Width - float(in.Left + in.Right),
             r.Height - float(in.Top + in.Bottom)};
    }
    // It is the box that is kept inside the window. In a window 400 wide the box from 344 to 410
    // moves to 334.
    if (r.X < 0)
        r.X = 0;
    else if (r.X + r.Width > m_size.X)
        r.X = m_size.X - r.Width;
    if (r.Y < 0)
        r.Y = 0;
    else if (r.Y + r.Height > m_size.Y)
        r.Y = m_size.Y - r.Height;
    if (m_toolTipBackground) {
        // Back from the box to the label: 334 less -8 puts the label at 342.
        r.X -= float(m_toolTipInsets.Left);
        r.Y -= float(m_toolTipInsets.Top);
    }
    label.SetOffset(r.X, r.Y);
}

void CWindow::HideToolTip()
{
    // Hiding the label hides the box too, since DoDraw draws neither when this flag is set.
    if (m_toolTipLabel)
        m_toolTipLabel->SetFlags(FlagHidden);
}

// --- drawing and update -------------------------------------------------------------------------------------

void CWindow::DoDraw(graphics::CRenderer* renderer) const
{
    // The script draws before the base class does, so its drawing lies beneath the widgets. The
    // tool tip comes last, box before text, and covers both.
    TellConst(CLuaHandlers::EventDraw, renderer);
    CBaseWindow::DoDraw(renderer);
    if (m_toolTipLabel && !m_toolTipLabel->HasAnyFlag(FlagHidden)) {
        if (m_toolTipBackground)
            m_toolTipBackground->Draw(renderer);
        m_toolTipLabel->Draw(renderer);
    }
}

void CWindow::CheckHandlerTable()
{
    // Marked before the report, so that a missing table is reported once for each Load and not on
    // every frame. Waiting for the first update leaves the script time to fill its table after
    // loading.
    m_handlersChecked = true;
    m_handlers.ReportMissingTable(m_declaredAt, m_luaState, "when the window opens");
}

void CWindow::DoUpdate()
{
    if (!m_handlersChecked)
        CheckHandlerTable();
    Tell(CLuaHandlers::EventUpdate);
    if (m_toolTipBackground && m_toolTipLabel) {
        // Runs after the script's update handler, so the box follows a label that the handler
        // moved or resized. It is taken from the label's polygon and rounded to whole units: a
        // label at 342, 50 wide, with insets of -8 gives a box at 334, 66 wide.
        const misc::Rect<float> box = BoundingRect(m_toolTipLabel->GetPoly());
        const Insets<int>& in = m_toolTipInsets;
        const int x = misc::SaturateTo<int>(box.X + float(in.Left)), y = misc::SaturateTo<int>(box.Y + float(in.Top));
        const int w = misc::SaturateTo<int>(box.Width - float(in.Left + in.Right));
        const int h = misc::SaturateTo<int>(box.Height - float(in.Top + in.Bottom));
        m_toolTipBackground->SetOffset(float(x), float(y));
        m_toolTipBackground->SetSize(float(w), float(h));
    }
    CBaseWindow::DoUpdate();
}

// --- open and close -----------------------------------------------------------------------------------------

void CWindow::StartEffect(std::u16string& name)
{
    if (name.empty())
        return;
    CEffectFactory& factory = CEffectFactory::Instance();
    // An unregistered name is passed over without a word, and is cleared below like one that was
    // started.
    if (factory.IsRegistered(name))
        AddEffect(factory.Create(name));
    // Once per window life: Load sets the name again.
    name.clear();
}

void CWindow::OnWindowOpened()
{
    // Without an "open_sound" the name is empty, for which the audio manager is not called.
    CWidgetSounds::Play(m_openSound);
    StartEffect(m_showEffect);
}

bool CWindow::OnWindowClosing()
{
    // The manager calls this on the old window before the new one takes its place.
    CWidgetSounds::Play(m_closeSound);
    StartEffect(m_hideEffect);
    return true;
}

// --- loading ------------------------------------------------------------------------------------------------

void CWindow::SetBackground(const boost::intrusive_ptr<CImageWidget>& background)
{
    // The old image has to leave the widget tree, or a second Load would leave two backgrounds
    // there. The new one is not added here: Load does that after sizing and anchoring it.
    if (m_background)
        RemoveWidget(m_background);
    m_background = background;
}

void CWindow::LoadToolTip(const core::CSettingsGroup& look, const core::CSettingsGroup& templates)
{
    m_toolTipLabel = new CLabelWidget();
    m_toolTipLabel->Load(look, templates);
    // The settings of a tip without a box; the branch below replaces them when the look names a
    // background.
    m_toolTipLabel->SetJustifications(JustifyCenterH, JustifyTop);
    m_toolTipLabel->SetFlags(FlagHidden);
    m_toolTipLabel->SetInsets({});
    // Dropped so that loading again with a look that has no box does not keep the former one.
    m_toolTipBackground = nullptr;
    m_toolTipWraps = false;
    const std::string& backgroundName = look.GetValue("tool_tip_background");
    if (!backgroundName.empty()) {
        m_toolTipBackground = new CImageWidget(Id(backgroundName.c_str()), Id(), 0, 0);
        graphics::CImage& image = m_toolTipBackground->GetImage();
        image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage);
        const Insets<float> in = ReadInsets(look.GetChild("tool_tip_background_insets"));
        // Insets beyond any screen are cut to a size whose sums still fit an int.
        const auto pixels = [](float value) {
            constexpr float Limit = 1 << 20;
            return misc::SaturateTo<int>(std::clamp(value, -Limit, Limit));
        };
        m_toolTipInsets = {pixels(in.Left), pixels(in.Right), pixels(in.Top), pixels(in.Bottom)};
        const auto [h, v] = ParseJustification(look.GetValue("label_justification"));
        m_toolTipLabel->SetJustifications(h, v);
        bool multiLine = false;
        look.ReadValue("multi_string_flag", multiLine);
        m_toolTipLabel->SetWordBreak(multiLine);
        m_toolTipWraps = multiLine;
        if (multiLine) {
            float width = 0;
            look.ReadValue("label_width", width);
            m_toolTipLabel->SetSize(width, 0);
            // Read back from the label and kept, because fitting a text changes the label's width;
            // ShowToolTip starts each wrapped tip from this value.
            m_toolTipWidth = m_toolTipLabel->GetSize().X;
        }
    }
    const std::string& color = look.GetValue("tool_tip_color");
    // With no colour named, the label keeps the one its own Load gave it.
    if (!color.empty())
        m_toolTipLabel->SetColor(core::GetSettingColor(look, "tool_tip_color"));
}

void CWindow::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    const core::CSettingsGroup& look = FindWidgetTemplate(group, templates, "window_template");
    m_openSound = SoundName(look.GetValue("open_sound").c_str());
    m_closeSound = SoundName(look.GetValue("close_sound").c_str());
    // The effects are replaced if the look names them, whereas the sounds above are overwritten in
    // any case, with an empty name if need be.
    if (look.IsValue("show_effect"))
        m_showEffect = misc::ToWide(look.GetValue("show_effect"));
    if (look.IsValue("hide_effect"))
        m_hideEffect = misc::ToWide(look.GetValue("hide_effect"));
    // Has to come before the SetSize below, which snaps to these steps.
    ReadTileStep(look, "tile_step_x", m_tileStepX);
    ReadTileStep(look, "tile_step_y", m_tileStepY);

    m_luaState = group.GetValue("lua");
    // A null host is how a window without "lua" is marked; OnChildAction checks for it before
    // running the action script.
    m_handlers.SetHost(group.IsValue("lua") ? lua::CLua::GetLua(m_luaState) : nullptr);
    if (group.IsValue("on_action_script"))
        m_onActionScript = group.GetValue("on_action_script");
    SetOverloadTable(group.GetValue("lua_overload_table"));
    SetInsets(ReadInsets(look.GetChild("insets")));
    group.ReadValue("moveable", m_canDrag);

    // Made even when the look names no picture, so m_background can be used below without a null
    // check.
    SetBackground(new CImageWidget(Id(look.GetValue("background").c_str()), Id(), 0, 0));
    if (!look.GetValue("label_template").empty())
        LoadToolTip(look, templates);

    const FloatVector backgroundSize = m_background->GetSize();
    SetSize(backgroundSize.X, backgroundSize.Y);
    // Uses m_size rather than backgroundSize: snapping may have changed the window's size, and the
    // background must fill what it became.
    m_background->SetSize(m_size.X, m_size.Y);
    m_background->SetAnchors(AllAnchors);
    graphics::CImage& image = m_background->GetImage();
    image.SetFlags(image.GetFlags() | BackgroundImageFlags);
    // Already anchored and a child when the base class loads, so a size set there carries the
    // background along.
    AddWidget(m_background);

    CBaseWindow::Load(group, templates);

    // The window and the templates its widgets used are read: what no reader asked for is a slip in the XML.
    static const bool declared = [] {
        // The static initialiser runs once per process, and before the reports below, which must
        // already know these names.
        core::DeclareAttributes("window", {"id", "lua", "lua_overload_table", "window_template", "on_action_script",
                                           "moveable", "x", "y", "width", "height", "color", "layer"});
        // The tool tip's look is read only as far as it is built (no label_template: none of it; no background:
        // no justification nor width): written for a look of which it is part, none of it is a slip.
        core::DeclareAttributes("window_template", {"label_template", "tool_tip_background", "label_justification",
                                                    "multi_string_flag", "label_width", "tool_tip_color"});
        return true;
    }();
    (void)declared;
    const std::string file = core::CSettings::SourceOf(group);
    const int line = core::CSettings::LineOf(group);
    // Kept for the missing-table report, which comes after loading, when the group is no longer at
    // hand. A line number of 0 or less is left out of the text.
    m_declaredAt = file + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": <" +
                   std::string(group.GetId().view()) + " id=\"" + group.GetValue("id") + "\">";
    // Loading again may name another table, so the check is due once more.
    m_handlersChecked = false;
    // Last on purpose: an attribute counts as unknown if nothing has read or declared it, so
    // reporting before the base class has loaded would blame valid ones.
    core::ReportUnknownAttributes(group, file, true);
    // Compared by address, since the empty group is one shared object; it has nothing to report.
    if (&templates != &core::CSettingsGroup::Empty())
        core::ReportUnknownAttributes(templates);
}

} // namespace kx::gui
