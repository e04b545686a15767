/*
 * Gives a script the first say on child actions, drawing and updates, and falls back to CWidget
 * unless the handler answers true. SetLua picks the host and SetOverloadTable the handler table,
 * in that order, because the second calls into the host. Load makes both calls from the settings
 * once the base has loaded.
 */
#include "gui/widgets/LuaWidget.h"

#include "core/settings/Settings.h"
#include "core/settings/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/LuaHandlerCalls.h"

namespace kx::gui {

CLuaWidget::CLuaWidget() : CLuaWidget(Id(), 0, 0) {}

CLuaWidget::CLuaWidget(const Id& id, int layer, unsigned broadcastMask) : Forwarding(id, layer, broadcastMask) {}

CLuaWidget::~CLuaWidget() = default;

void CLuaWidget::SetLua(const std::string& id) { m_handlers.SetHost(lua::CLua::GetLua(id)); }

void CLuaWidget::SetOverloadTable(const std::string& name)
{
    // The plain name is stored first, so it stays in force when there is no host or the script
    // returns null or an empty name.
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
    if (Ask(CLuaHandlers::EventChildAction, action, sender).value_or(false))
        return;
    CWidget::OnChildAction(action, sender);
}

void CLuaWidget::DoDraw(graphics::CRenderer* renderer) const
{
    if (AskConst(CLuaHandlers::EventDraw, renderer).value_or(false))
        return;
    CWidget::DoDraw(renderer);
}

void CLuaWidget::DoUpdate()
{
    if (Ask(CLuaHandlers::EventUpdate).value_or(false))
        return;
    CWidget::DoUpdate();
}

void CLuaWidget::Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates)
{
    CWidget::Load(group, templates);
    SetLua(group.GetValue("lua"));
    SetOverloadTable(group.GetValue("lua_overload_table"));
    m_handlers.ReportMissingTable(core::CSettings::SourceOf(group) + ": <" + std::string(group.GetId().view()) +
                                      " id=\"" + group.GetValue("id") + "\">",
                                  group.GetValue("lua"), "when the widget loads");
    // The script's own load step comes last, so it finds the base settings, host and table already
    // set. A host that does not define the function is skipped.
    lua::CLua* host = m_handlers.GetHost();
    const std::string load = m_handlers.FullName("Load");
    if (host && !load.empty() && host->IsLuaValueDefined(load))
        luacall::CallVoid(*host, load.c_str(), this, &group, &templates);
}

} // namespace kx::gui
