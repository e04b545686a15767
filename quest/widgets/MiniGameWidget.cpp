/*
 * Connects a widget's events to Lua functions whose full names are built in advance as group plus
 * handler name. Setting either part rebuilds the names, and an event is forwarded only while the
 * Lua state is alive and its handler has a name. Loading reads the group first and calls the load
 * script last, so that script meets a widget that is already set up. Size, update and child
 * actions go through the same name lookup as the input events.
 */
#include "quest/widgets/MiniGameWidget.h"

#include "core/settings/SettingsGroup.h"
#include "core/text/TextConversion.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"

#include <algorithm>

namespace kminigames {

namespace {
// A window hands key and character events to its children by broadcast only: without these bits a mini-game inside a
// window would never see a key. They arrive with the broadcast flag set.
constexpr unsigned KeyBroadcasts =
    kx::gui::CWidget::BroadcastOnChar | kx::gui::CWidget::BroadcastOnKeyDown | kx::gui::CWidget::BroadcastOnKeyUp;
} // namespace

CMiniGameWidget::CMiniGameWidget() : Forwarding(Id(), 0, KeyBroadcasts) {}

CMiniGameWidget::CMiniGameWidget(const std::u16string& id)
    : Forwarding(Id(std::string_view(kx::misc::ToAnsi(id))), 0, KeyBroadcasts)
{
}

void CMiniGameWidget::SetHandlerName(Handler handler, const std::string& name)
{
    // Scripts can pass any number as the handler, so one outside the arrays is ignored.
    if (handler < 0 || handler >= HandlerCount)
        return;
    m_handlers[handler] = name;
    // Plain joining, with no separator added: group "chess." and name "OnChar" give
    // "chess.OnChar". The group must bring its own dot.
    m_functions[handler] = m_group + name;
}

const std::string& CMiniGameWidget::GetHandlerName(Handler handler) const
{
    static const std::string empty;
    return handler >= 0 && handler < HandlerCount ? m_handlers[handler] : empty;
}

void CMiniGameWidget::SetGroupScriptName(const std::string& group)
{
    // May be called before or after the handler names are set, since every full name is composed
    // again.
    m_group = group;
    ComposeNames();
}

void CMiniGameWidget::ComposeNames()
{
    for (int handler = 0; handler < HandlerCount; ++handler)
        m_functions[handler] = m_group + m_handlers[handler];
}

const char* CMiniGameWidget::FindLuaHandler(Handler handler) const
{
    // The state may have gone with its level while the widget stayed: the serial tells, not the state itself.
    return m_lua && !m_handlers[handler].empty() ? m_functions[handler].c_str() : nullptr;
}

const char* CMiniGameWidget::FindLuaHandler(kx::gui::CLuaHandlers::Event event) const
{
    using Events = kx::gui::CLuaHandlers;
    static_assert(int(Events::EventChar) == OnCharHandler && int(Events::EventMouseWheel) == OnMouseWheelHandler,
                  "the input events share their order");
    // The cast is valid only while both enums list the input events in the same order; a new input
    // event has to be added to both at the same place.
    if (event <= Events::EventMouseWheel)
        return FindLuaHandler(Handler(event));
    if (event == Events::EventChildAction)
        return FindLuaHandler(OnChildActionHandler);
    if (event == Events::EventUpdate)
        return FindLuaHandler(OnUpdateHandler);
    return nullptr; // no drawing handler
}

void CMiniGameWidget::SetOnLoadScriptName(const std::string& function, const std::string& luaId)
{
    m_onLoad = function;
    // A live state with the same id is kept. Otherwise the lookup may leave none, and then the
    // function name is remembered but not called.
    if (!m_lua || m_lua->GetId() != luaId)
        m_lua = kx::lua::CLua::GetLua(luaId);
    if (m_lua && !m_onLoad.empty())
        kxbind::CallLuaFunction<void>(*m_lua.Get(), m_onLoad.c_str(), this);
}

kx::lua::CLua* CMiniGameWidget::GetLua() const { return m_lua.Get(); }

std::string CMiniGameWidget::GetLuaTableName() const
{
    // "chess." gives "chess"; a group of one character or none is returned whole.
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
    const char* name = FindLuaHandler(OnPreferredSizeHandler);
    if (!name)
        return base;
    // The handler gets the widget read-only: asking for a size changes nothing.
    const FloatVector v = kxbind::CallLuaFunction<FloatVector>(*m_lua.Get(), name, this);
    // Lua can enlarge the size but not shrink it, side by side: base (200, 100) and answer (150,
    // 300) give (200, 300).
    return {std::max(base.X, v.X), std::max(base.Y, v.Y)};
}

void CMiniGameWidget::OnChildAction(const char* action, kx::gui::CWidget* sender)
{
    // Lua hears of the action before the base class handles it, and its answer does not stop the
    // base.
    Tell(kx::gui::CLuaHandlers::EventChildAction, action, sender);
    CWidget::OnChildAction(action, sender);
}

void CMiniGameWidget::DoUpdate() { Tell(kx::gui::CLuaHandlers::EventUpdate); }

void CMiniGameWidget::Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    // The group is written straight into the member, so the composed names must be rebuilt before
    // the load script runs below.
    if (group.ReadValue("script_name_group", m_group))
        ComposeNames();
    SetOnLoadScriptName(group.GetValue("on_load_script"), group.GetValue("lua"));
}

} // namespace kminigames
