#include "quest/widgets/MiniGameWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "script/CallLua.h"
#include "script/Lua.h"

#include <algorithm>

namespace kminigames {

namespace {
// A window hands key and character events to its children by broadcast only: without these bits a mini-game inside a
// window would never see a key. They arrive with the broadcast flag set.
constexpr unsigned KeyBroadcasts =
    kx::gui::CWidget::BroadcastOnChar | kx::gui::CWidget::BroadcastOnKeyDown | kx::gui::CWidget::BroadcastOnKeyUp;
} // namespace

CMiniGameWidget::CMiniGameWidget() : CWidget(Id(), 0, KeyBroadcasts) {}

CMiniGameWidget::CMiniGameWidget(const std::u16string& id)
    : CWidget(Id(std::string_view(kx::misc::ToAnsi(id))), 0, KeyBroadcasts)
{
}

void CMiniGameWidget::SetHandlerName(Handler handler, const std::string& name)
{
    if (handler >= 0 && handler < HandlerCount)
        m_handlers[handler] = name;
}

const std::string& CMiniGameWidget::GetHandlerName(Handler handler) const
{
    static const std::string empty;
    return handler >= 0 && handler < HandlerCount ? m_handlers[handler] : empty;
}

bool CMiniGameWidget::HasHandler(Handler handler) const
{
    // The state may have gone with its level while the widget stayed: the serial tells, not the state itself.
    return m_lua && !m_handlers[handler].empty();
}

template <typename... A>
bool CMiniGameWidget::CallBool(Handler handler, const A&... arguments)
{
    if (!HasHandler(handler))
        return false;
    const boost::intrusive_ptr<CMiniGameWidget> keep(this);
    return kxbind::CallLuaFunction<bool>(*m_lua.Get(), FunctionName(handler).c_str(), this, arguments...);
}

void CMiniGameWidget::SetOnLoadScriptName(const std::string& function, const std::string& luaId)
{
    m_onLoad = function;
    if (!m_lua || m_lua->GetId() != luaId)
        m_lua = kx::lua::CLua::GetLua(luaId);
    if (m_lua && !m_onLoad.empty())
        kxbind::CallLuaFunction<void>(*m_lua.Get(), m_onLoad.c_str(), this);
}

kx::lua::CLua* CMiniGameWidget::GetLua() const { return m_lua.Get(); }

std::string CMiniGameWidget::GetLuaTableName() const
{
    return m_group.size() < 2 ? m_group : m_group.substr(0, m_group.size() - 1);
}

void CMiniGameWidget::OnEndGame()
{
    if (CBaseWidget* parent = GetParentWidget())
        parent->OnChildAction("end_game", this);
}

kx::gui::CBaseWidget::FloatVector CMiniGameWidget::GetPreferredSize() const
{
    FloatVector base = CWidget::GetPreferredSize();
    if (!HasHandler(OnPreferredSizeHandler))
        return base;
    auto* self = const_cast<CMiniGameWidget*>(this);
    const FloatVector v =
        kxbind::CallLuaFunction<FloatVector>(*m_lua.Get(), FunctionName(OnPreferredSizeHandler).c_str(), self);
    return {std::max(base.X, v.X), std::max(base.Y, v.Y)};
}

void CMiniGameWidget::OnChildAction(const char* action, kx::gui::CWidget* sender)
{
    if (HasHandler(OnChildActionHandler))
        kxbind::CallLuaFunction<void>(*m_lua.Get(), FunctionName(OnChildActionHandler).c_str(), this, action, sender);
    CWidget::OnChildAction(action, sender);
}

bool CMiniGameWidget::OnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast)
{
    return CallBool(OnCharHandler, int(character), keyboardState, keyData, broadcast) ||
           CWidget::OnChar(character, keyboardState, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast)
{
    return CallBool(OnKeyDownHandler, key, keyboardState, keyData, broadcast) ||
           CWidget::OnKeyDown(key, keyboardState, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyUp(int key, int keyboardState, uint32_t keyData, bool broadcast)
{
    return CallBool(OnKeyUpHandler, key, keyboardState, keyData, broadcast) ||
           CWidget::OnKeyUp(key, keyboardState, keyData, broadcast);
}

bool CMiniGameWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    return CallBool(OnMouseMoveHandler, pos, keyboardState, broadcast) ||
           CWidget::OnMouseMove(pos, keyboardState, broadcast);
}

bool CMiniGameWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    return CallBool(OnMouseDownHandler, pos, int(button), keyboardState, broadcast) ||
           CWidget::OnMouseDown(pos, button, keyboardState, broadcast);
}

bool CMiniGameWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    return CallBool(OnMouseUpHandler, pos, int(button), keyboardState, broadcast) ||
           CWidget::OnMouseUp(pos, button, keyboardState, broadcast);
}

bool CMiniGameWidget::OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast)
{
    return CallBool(OnDoubleClickHandler, pos, keyboardState, broadcast) ||
           CWidget::OnDoubleClick(pos, keyboardState, broadcast);
}

bool CMiniGameWidget::OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    return CallBool(OnMouseWheelHandler, pos, steps, keyboardState, broadcast) ||
           CWidget::OnMouseWheel(pos, steps, keyboardState, broadcast);
}

void CMiniGameWidget::DoUpdate()
{
    if (!HasHandler(OnUpdateHandler))
        return;
    const boost::intrusive_ptr<CMiniGameWidget> keep(this);
    kxbind::CallLuaFunction<void>(*m_lua.Get(), FunctionName(OnUpdateHandler).c_str(), this);
}

void CMiniGameWidget::Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    group.ReadValue("script_name_group", m_group);
    SetOnLoadScriptName(group.GetValue("on_load_script"), group.GetValue("lua"));
}

} // namespace kminigames
