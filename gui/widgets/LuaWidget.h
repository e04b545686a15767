#pragma once
// A plain widget whose behaviour is written in Lua: every handler of its table returns a boolean, and the
// widget's own behaviour runs when the handler is absent or returns false. Each widget asks its class table
// for an instance table of its own ("__CreateInstance").

#include "gui/LuaForwarding.h"
#include "gui/Widget.h"

#include <string>

namespace kx::gui {

class CLuaWidget : public TLuaForwarding<CWidget, CLuaWidget> {
public:
    CLuaWidget();
    CLuaWidget(const Id& id, int layer, unsigned broadcastMask);
    ~CLuaWidget() override;

    void OnChildAction(const char* action, CWidget* sender) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;
    void DoUpdate() override;

    // The host registered under id; none when no host has that id.
    void SetLua(const std::string& id);
    // Asks "<name>.__CreateInstance" for the instance table's name; a non-empty answer replaces name.
    void SetOverloadTable(const std::string& name);
    const std::string& GetOverloadTable() const { return m_handlers.GetTable(); }
    const CLuaHandlers& GetHandlers() const { return m_handlers; }
    // The widget base's drawing and update, whatever the script's handlers do.
    void BaseDoDraw(graphics::CRenderer* renderer) const { CWidget::DoDraw(renderer); }
    void BaseDoUpdate() { CWidget::DoUpdate(); }

private:
    friend class TLuaForwarding<CWidget, CLuaWidget>;
    static constexpr LuaAnswer Answer = LuaAnswer::TrueTakes;
    const char* FindLuaHandler(CLuaHandlers::Event event) { return m_handlers.Find(event); }
    lua::CLua* GetLuaHost() const { return m_handlers.GetHost(); }

    CLuaHandlers m_handlers;
};

} // namespace kx::gui
