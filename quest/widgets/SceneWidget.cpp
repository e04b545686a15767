#include "quest/widgets/SceneWidget.h"

#include "core/KeyCodes.h"
#include "core/diag/Logger.h"
#include "core/diag/RepeatedReports.h"
#include "core/diag/ScriptPlace.h"
#include "core/misc/VectorMath.h"
#include "core/settings/AttributeCheck.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/Cursor.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetManager.h"
#include "gui/widgets/ButtonWidget.h"
#include "gui/widgets/ImageWidget.h"
#include "quest/Cursor.h"
#include "quest/Level.h"
#include "quest/objects/SceneGroup.h"
#include "quest/scripts/LevelScripts.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

#include <cmath>

namespace qe {

using kx::misc::Vector;

namespace {

constexpr uint32_t HiddenFlags =
    CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectFlagRemoved;

kx::lua::CLua* LevelLua() { return kx::lua::CLua::GetLua(LevelLuaName); }

// The pixel that holds a coordinate; one a transformation without inverse leaves undefined is the origin's.
int WholePixel(float v) { return !(std::fabs(v) < 2147483520.0f) ? 0 : int(std::floor(v)); }

bool IsClickThread()
{
    kx::lua::CLua* lua = LevelLua();
    return lua && !IsEntryPointMissing(*lua, "IsClikThread") && kxbind::CallLuaFunction<bool>(*lua, "IsClikThread");
}

template <typename... A>
void CallLevel(const char* name, const A&... arguments)
{
    if (kx::lua::CLua* lua = LevelLua(); lua && !IsEntryPointMissing(*lua, name))
        kxbind::CallLuaFunction<void>(*lua, name, arguments...);
}

template <typename T>
T CallLevelResult(const char* name)
{
    kx::lua::CLua* lua = LevelLua();
    return lua && !IsEntryPointMissing(*lua, name) ? kxbind::CallLuaFunction<T>(*lua, name) : T{};
}

} // namespace

// Every move is heard, also those that land off the widget: a quick motion leaves the scene in one move, and what
// the pointer rested on there must lose the focus. Escape is heard for a framed close-up, which it closes.
CSceneWidget::CSceneWidget() : CWidget(Id(), 0, BroadcastOnMouseMove | BroadcastOnKeyDown) {}

CSceneWidget::CSceneWidget(const std::string& templateName, bool showBorder, const kx::core::CSettingsGroup* templates)
    : CWidget(Id(), showBorder ? 10 : 0, BroadcastOnMouseMove | BroadcastOnKeyDown), m_showBorder(showBorder)
{
    if (!showBorder)
        return;
    // Made by a script: its line names the close-up.
    const std::string script = kx::diag::ScriptPlace();
    const kx::core::CSettingsGroup& all = templates ? *templates : kx::core::CSettingsGroup::Empty();
    ApplyTemplate(FrameTemplate(all, templateName, (script.empty() ? "" : script + ": ") + "qe.CSceneWidget"), all);
}

CSceneWidget::~CSceneWidget() = default;

const kx::core::CSettingsGroup& CSceneWidget::FrameTemplate(const kx::core::CSettingsGroup& templates,
                                                            const std::string& name, const std::string& place)
{
    static constexpr const char* Without =
        "the close-up has no frame and no close button; Escape closes it as its button would";
    if (!name.empty())
        return kx::gui::FindTemplate(templates, "scene_widget_template", name, place, Without);
    const std::string text = place + ": a framed close-up names no scene_widget_template: " + Without;
    if (kx::diag::AdmitReport("gui", text, kx::diag::Repeats::Silent))
        KX_LOG("gui", kx::diag::LogWarning, "%s", text.c_str());
    return kx::core::CSettingsGroup::Empty();
}

// Without its template a framed close-up has neither frame nor close button: a button of no look would be one the
// player cannot see, and scripts that ask for it learn there is none.
void CSceneWidget::ApplyTemplate(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates)
{
    if (m_closeButton)
        RemoveWidget(m_closeButton.get());
    m_closeButton.reset();
    m_background.reset();
    if (!m_showBorder || &group == &kx::core::CSettingsGroup::Empty())
        return;
    // The same for a template that gives the button no look (neither a button_template nor an image of its own): the
    // frame is drawn, the button is not made.
    if (group.IsValue("button_template") || group.IsValue("image")) {
        m_closeButton = new kx::gui::CButtonWidget();
        m_closeButton->Load(group, templates);
        m_closeButton->SetOffset(40.0f, 40.0f);
        m_closeButton->SetText(m_closeButtonText);
        const FloatVector preferred = m_closeButton->GetPreferredSize();
        m_closeButton->SetSize(preferred.X, preferred.Y);
        AddWidget(m_closeButton);
    } else {
        const std::string text = kx::core::DescribePlace(group) +
                                 ": no button_template: its close-ups have no close button (GetCloseButton() gives "
                                 "nil); Escape closes them";
        if (kx::diag::AdmitReport("gui", text, kx::diag::Repeats::Silent))
            KX_LOG("gui", kx::diag::LogWarning, "%s", text.c_str());
    }
    m_background = new kx::gui::CImageWidget(Id(std::string_view(group.GetValue("background"))), Id(), 0, 0);
    m_background->SetSize(m_size.X, m_size.Y);
    m_background->GetImage().SetFlags(m_background->GetImage().GetFlags() | kx::graphics::CImage::FlagBoxImage |
                                      kx::graphics::CImage::FlagIntDest);
    const kx::core::CSettingsGroup& insets = group.GetChild("insets");
    kx::gui::Insets<float> in;
    insets.ReadValue("left", in.Left);
    insets.ReadValue("top", in.Top);
    insets.ReadValue("right", in.Right);
    insets.ReadValue("bottom", in.Bottom);
    SetInsets(in);
}

void CSceneWidget::Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates)
{
    group.ReadValue("show_border", m_showBorder);
    if (m_showBorder)
        ApplyTemplate(FrameTemplate(templates, group.GetValue("scene_widget_template"), kx::core::DescribePlace(group)),
                      templates);
    CWidget::Load(group, templates);
}

void CSceneWidget::SetSize(float width, float height)
{
    CWidget::SetSize(width, height);
    UpdateCloseButtonPos();
}

void CSceneWidget::SetScene(CScene* scene)
{
    const kx::gui::Insets<float>& in = GetInsets();
    m_scene = scene;
    Vector<float> size(in.Left + in.Right, in.Top + in.Bottom);
    if (scene) {
        m_origin = {in.Left, in.Top};
        size = scene->GetSize() + size;
        if (scene->ReadFlag(CScene::FlagSceneInNewWindow)) {
            const Vector<float> offset = scene->GetOffset() - m_origin;
            SetOffset(offset.X, offset.Y);
        }
    }
    SetSize(size.X, size.Y);
    if (m_background)
        m_background->SetSize(m_size.X, m_size.Y);
}

const ObjectId& CSceneWidget::GetSceneId() const
{
    static const ObjectId empty;
    return m_scene ? m_scene->GetId() : empty;
}

void CSceneWidget::SetCloseButtonText(const std::u16string& text)
{
    m_closeButtonText = text;
    if (!m_closeButton)
        return;
    m_closeButton->SetText(text);
    const FloatVector preferred = m_closeButton->GetPreferredSize();
    m_closeButton->SetSize(preferred.X, preferred.Y);
    UpdateCloseButtonPos();
}

kx::gui::CButtonWidget* CSceneWidget::GetCloseButton() const { return m_closeButton.get(); }

void CSceneWidget::UpdateCloseButtonPos()
{
    if (!m_closeButton)
        return;
    const FloatVector b = m_closeButton->GetSize();
    m_closeButton->SetOffset(m_size.X / 2 - b.X / 2, m_size.Y - b.Y);
}

void CSceneWidget::DisableCloseButton(bool disable)
{
    if (!m_closeButton)
        return;
    if (disable)
        m_closeButton->AddFlags(FlagDisabled);
    else
        m_closeButton->RemFlags(FlagDisabled);
}

void CSceneWidget::CloseChildScenes()
{
    const WidgetList children = GetWidgets();
    for (const WidgetPtr& w : children)
        if (auto* scene = dynamic_cast<CSceneWidget*>(w.get()))
            scene->Close(false);
}

void CSceneWidget::CloseChildSceneById(const ObjectId& id, bool argument)
{
    const WidgetList children = GetWidgets();
    for (const WidgetPtr& w : children)
        if (auto* scene = dynamic_cast<CSceneWidget*>(w.get()); scene && scene->GetSceneId() == id)
            scene->Close(argument);
}

void CSceneWidget::Close(bool argument)
{
    m_dead = true;
    const CSceneWidgetPtrT keep(this);
    CallLevel("quest._OnCloseScene", this, argument);
    CallLevel("quest.OnCloseScene", this, argument);
    CallLevel("quest.OnLevelChanged");
}

void CSceneWidget::OnChildAction(const char* action, kx::gui::CWidget* sender)
{
    CWidget::OnChildAction(action, sender);
    if (m_closeButton && sender == m_closeButton.get() && std::string_view(action ? action : "") == "pressed")
        CloseAsPlayer();
}

void CSceneWidget::CloseAsPlayer()
{
    const CSceneWidgetPtrT keep(this);
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("close_button_pressed", this);
    Close(false);
}

namespace {

// A framed close-up on show, or one inside the widget. One closed, or removed and not yet let go, counts: the press
// of Escape that closed it must not close the one behind it too.
bool HoldsFramedCloseUp(const kx::gui::CBaseWidget& widget)
{
    if (widget.HasAnyFlag(kx::gui::CBaseWidget::FlagHidden))
        return false;
    if (const auto* scene = dynamic_cast<const CSceneWidget*>(&widget); scene && scene->IsFramed())
        return true;
    for (const kx::gui::CBaseWidget::WidgetPtr& child : widget.GetWidgets())
        if (HoldsFramedCloseUp(*child))
            return true;
    return false;
}

} // namespace

bool CSceneWidget::IsFrontCloseUp() const
{
    if (!m_showBorder || m_dead || HasAnyFlag(FlagHidden | FlagDead) || (m_closeButton && m_closeButton->IsGreyed()))
        return false;
    for (const WidgetPtr& child : GetWidgets())
        if (HoldsFramedCloseUp(*child))
            return false;
    // Siblings come front-most first: one framed before this one lies over it.
    if (const CBaseWidget* parent = GetParentWidget())
        for (const WidgetPtr& sibling : parent->GetWidgets()) {
            if (sibling.get() == this)
                break;
            if (HoldsFramedCloseUp(*sibling))
                return false;
        }
    return true;
}

bool CSceneWidget::OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast)
{
    if (key == kx::core::KX_ESC && IsFrontCloseUp()) {
        CloseAsPlayer();
        return true;
    }
    return CWidget::OnKeyDown(key, keyboardState, keyData, broadcast);
}

void CSceneWidget::DoDraw(kx::graphics::CRenderer* renderer) const
{
    if (m_background)
        m_background->Draw(renderer);
    if (m_scene && renderer) {
        renderer->PushState();
        renderer->ApplyMatrix(m_matrix * kx::misc::MatrixTranslation(m_origin.X, m_origin.Y));
        // The scene shows within its own rectangle: an object larger than the scene must not cover the window
        // around it.
        if (const Vector<float> size = m_scene->GetSize(); size.X > 0 && size.Y > 0)
            renderer->SetClipPoly(kx::misc::Poly4FromRect({0, 0, size.X, size.Y}));
        m_scene->DrawGame(renderer);
        renderer->PopState();
    }
    CWidget::DoDraw(renderer);
}

void CSceneWidget::DoUpdate()
{
    if (!m_scene)
        return;
    const CScene::ObjectList objects = m_scene->GetObjects();
    for (const CBaseSceneObjectPtrT& o : objects)
        if (!o->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
            o->Update();
}

CBaseSceneObject* CSceneWidget::HitTest(const Vector<float>& sp) const
{
    if (!m_scene)
        return nullptr;
    for (const CBaseSceneObjectPtrT& c : m_scene->GetChilds()) {
        if (c->ReadObjectFlag(HiddenFlags))
            continue;
        if (const CSceneGroup* g = c->GetParentGroup(); g && g->ReadObjectFlag(HiddenFlags))
            continue;
        // What the player sees there is what a click finds: a thing hidden at that point by a piece drawn over it
        // in the same scene is not found (a front piece taking no click over it, a close-up's picture).
        if (c->IsContains(sp) && !m_scene->CoverAt(c.get(), sp))
            return c.get();
    }
    for (const CBaseSceneObjectPtrT& a : m_scene->GetAreas())
        if (!a->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable) && a->IsContains(sp))
            return a.get();
    return nullptr;
}

Vector<float> CSceneWidget::ToScene(const IntVector& pos) const
{
    // The scene point the pixel under the pointer shows is at the pixel's centre, which lies somewhere in the design
    // pixel of the position (its middle when the design and the screen pixels are the same).
    const Vector<float>& in = kx::gui::CWidgetManager::Instance().GetPointerFraction();
    return kx::misc::MatrixInvert(m_matrix).TransformPoint(
        Vector<float>(float(pos.X) + in.X - m_origin.X, float(pos.Y) + in.Y - m_origin.Y));
}

void CSceneWidget::LosePointer()
{
    CLevel* level = m_scene ? m_scene->GetParentLevel() : nullptr;
    // Only the focus on this scene's things: another scene of the level may have the pointer.
    if (CBaseSceneObject* focused = level ? level->GetFocusedObject() : nullptr;
        focused && focused->GetParentScene() == m_scene.get())
        level->UpdateFocusedObject(nullptr);
}

bool CSceneWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseMove(pos, keyboardState, broadcast))
        return true;
    if (broadcast) {
        if (!IsContains(pos))
            LosePointer();
        return false;
    }
    CLevel* level = m_scene ? m_scene->GetParentLevel() : nullptr;
    if (level) {
        if (CBaseSceneObject* hit = HitTest(ToScene(pos))) {
            level->UpdateFocusedObject(hit);
            return true;
        }
    }
    if (pos.X > m_size.X || pos.Y > m_size.Y)
        return true;
    if (level)
        level->UpdateFocusedObject(nullptr);
    return true;
}

void CSceneWidget::UpdateFocusedObject() { OnMouseMove(kx::gui::CCursor::Instance().GetPosition(), 0, false); }

bool CSceneWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    if (CWidget::OnMouseDown(pos, button, keyboardState, broadcast))
        return true;
    // Only the left button finds and misses: a right or middle press, often a slip or a habit from another program,
    // neither takes a thing nor counts against the player.
    if (button == LeftButton)
        ClickDispatch(ToScene(pos));
    return true;
}

bool CSceneWidget::ClickDispatch(const Vector<float>& scenePoint)
{
    // The scripts and the size test take the widget point: the scene pixel with the origin back on.
    const Vector<int> o = OriginInt();
    const IntVector p{WholePixel(scenePoint.X) + o.X, WholePixel(scenePoint.Y) + o.Y};
    const FloatVector abs = GetAbsPos(true);
    const Vector<float> clickPos(abs.X + float(p.X), abs.Y + float(p.Y));
    if (m_scene) {
        if (CBaseSceneObject* hit = HitTest(scenePoint)) {
            RunMouseCickScript(hit, clickPos);
            return p.X <= m_size.X && p.Y <= m_size.Y;
        }
    }
    if (!IsClickThread()) {
        CallLevel("cursor_lua_widget.AllowChangeCursor");
        CallLevel("wrong_click", clickPos);
        CallLevel("clear_cursor");
    }
    return p.X <= m_size.X && p.Y <= m_size.Y;
}

void CSceneWidget::RunMouseCickScript(CBaseSceneObject* object, const Vector<float>& clickPos)
{
    if (IsClickThread())
        return;
    const CBaseSceneObjectPtrT keep(object);
    const CSceneWidgetPtrT self(this);
    CallLevel("quest.SetModifyFlag", false);
    CCursor::Instance()->SetIsDrag(false);
    CallLevel("quest.SetClickPos", clickPos);
    // A script that failed has been reported: the click is not also held against the player as a miss.
    const bool ran = RunObjectScript(object, CBaseSceneObject::ScriptMouseClick, true, true);
    if (CallLevelResult<bool>("quest.GetModifyFlag"))
        CallLevel("quest.right_click", clickPos);
    else if (ran)
        CallLevel("wrong_click", clickPos);
    CallLevel("clear_cursor");
}

void CSceneWidget::RunIventoryClickScript(CBaseSceneObject* object)
{
    RunObjectScript(object, CBaseSceneObject::ScriptInventoryClick, true, false);
}

} // namespace qe
