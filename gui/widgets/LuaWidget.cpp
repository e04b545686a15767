#include "gui/widgets/LuaWidget.h"

#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/LuaHandlerCalls.h"

namespace kx::gui {

CLuaWidget::CLuaWidget() : CLuaWidget(Id(), 0, 0) {}

CLuaWidget::CLuaWidget(const Id& id, int layer, unsigned broadcastMask) : CWidget(id, layer, broadcastMask) {}

CLuaWidget::~CLuaWidget() = default;

void CLuaWidget::SetLua(const std::string& id) { m_handlers.SetHost(lua::CLua::GetLua(id)); }

void CLuaWidget::SetOverloadTable(const std::string& name)
{
    m_handlers.SetTable(name);
    lua::CLua* host = m_handlers.GetHost();
    if (!host)
        return;
    const std::string creator = name + ".__CreateInstance";
    const char* instance = kxbind::CallLuaFunction<const char*>(*host, creator.c_str());
    if (instance && *instance)
        m_handlers.SetTable(instance);
}

void CLuaWidget::OnChildAction(const char* action, CWidget* sender)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventChildAction);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, action, sender))
        return;
    CWidget::OnChildAction(action, sender);
}

bool CLuaWidget::OnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventChar);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, character, keyboardState, keyData, broadcast))
        return true;
    return CWidget::OnChar(character, keyboardState, keyData, broadcast);
}

bool CLuaWidget::OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventKeyDown);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, key, keyboardState, keyData, broadcast))
        return true;
    return CWidget::OnKeyDown(key, keyboardState, keyData, broadcast);
}

bool CLuaWidget::OnKeyUp(int key, int keyboardState, uint32_t keyData, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventKeyUp);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, key, keyboardState, keyData, broadcast))
        return true;
    return CWidget::OnKeyUp(key, keyboardState, keyData, broadcast);
}

bool CLuaWidget::OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventMouseMove);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, pos, keyboardState, broadcast))
        return true;
    return CWidget::OnMouseMove(pos, keyboardState, broadcast);
}

bool CLuaWidget::OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventMouseDown);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, pos, int(button), keyboardState, broadcast))
        return true;
    return CWidget::OnMouseDown(pos, button, keyboardState, broadcast);
}

bool CLuaWidget::OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventMouseUp);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, pos, int(button), keyboardState, broadcast))
        return true;
    return CWidget::OnMouseUp(pos, button, keyboardState, broadcast);
}

bool CLuaWidget::OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventDoubleClick);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, pos, keyboardState, broadcast))
        return true;
    return CWidget::OnDoubleClick(pos, keyboardState, broadcast);
}

bool CLuaWidget::OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast)
{
    const char* name = m_handlers.Find(CLuaHandlers::EventMouseWheel);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, pos, steps, keyboardState, broadcast))
        return true;
    return CWidget::OnMouseWheel(pos, steps, keyboardState, broadcast);
}

void CLuaWidget::DoDraw(graphics::CRenderer* renderer) const
{
    // The handler receives the widget read-only: drawing does not change it.
    const char* name = const_cast<CLuaHandlers&>(m_handlers).Find(CLuaHandlers::EventDraw);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this, renderer))
        return;
    CWidget::DoDraw(renderer);
}

void CLuaWidget::DoUpdate()
{
    const char* name = m_handlers.Find(CLuaHandlers::EventUpdate);
    if (name && luacall::CallBool(*m_handlers.GetHost(), name, this))
        return;
    CWidget::DoUpdate();
}

void CLuaWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    SetLua(group.GetValue("lua"));
    SetOverloadTable(group.GetValue("lua_overload_table"));
    lua::CLua* host = m_handlers.GetHost();
    const std::string load = m_handlers.FullName("Load");
    if (host && !load.empty() && host->IsLuaValueDefined(load))
        luacall::CallVoid(*host, load.c_str(), this, &group, &templates);
}

} // namespace kx::gui
