#pragma once
// The host of a mini-game written in Lua: forwards each widget event to a Lua function named by its script group
// and the event's handler name, lets Lua answer its preferred size and per-frame update, and reports the end of
// the game ("end_game") to its parent with a result value.

#include "core/lifetime/LivePtr.h"
#include "gui/LuaForwarding.h"
#include "gui/Widget.h"

#include <string>

namespace kx::lua {
class CLua;
}

namespace kminigames {

class CMiniGameWidget : public kx::gui::TLuaForwarding<kx::gui::CWidget, CMiniGameWidget> {
public:
    static constexpr const char* TypeName = "minigame_widget";
    enum Handler : int {
        OnCharHandler,
        OnKeyDownHandler,
        OnKeyUpHandler,
        OnMouseMoveHandler,
        OnMouseDownHandler,
        OnMouseUpHandler,
        OnDoubleClickHandler,
        OnMouseWheelHandler,
        OnUpdateHandler,
        OnPreferredSizeHandler,
        OnChildActionHandler,
        HandlerCount
    };

    CMiniGameWidget();
    explicit CMiniGameWidget(const std::u16string& id);

    FloatVector GetPreferredSize() const override;
    void OnChildAction(const char* action, kx::gui::CWidget* sender) override;
    void Load(const kx::core::CSettingsGroup& group, const kx::core::CSettingsGroup& templates) override;
    void DoUpdate() override;
    virtual void SetGameResult(float result) { m_result = result; }

    void SetHandlerName(Handler handler, const std::string& name);
    const std::string& GetHandlerName(Handler handler) const;
    void SetGroupScriptName(const std::string& group);
    const std::string& GetGroupScriptName() const { return m_group; }
    // Takes the state registered under luaId unless the one set already has that id, then calls function (when not
    // empty) with this widget.
    void SetOnLoadScriptName(const std::string& function, const std::string& luaId);
    const std::string& GetOnLoadScriptName() const { return m_onLoad; }
    // The script group without its last character (the table of "table." groups).
    std::string GetLuaTableName() const;
    void OnEndGame();
    float GetGameResult() const { return m_result; }
    // Null once the state is gone (with its level).
    kx::lua::CLua* GetLua() const;

private:
    friend class kx::gui::TLuaForwarding<kx::gui::CWidget, CMiniGameWidget>;
    static constexpr kx::gui::LuaAnswer Answer = kx::gui::LuaAnswer::TrueTakes;
    // The function to call for an event: a state and a handler name make one.
    const char* FindLuaHandler(kx::gui::CLuaHandlers::Event event) const;
    const char* FindLuaHandler(Handler handler) const;
    kx::lua::CLua* GetLuaHost() const { return GetLua(); }
    // The function names: the script group followed directly by each handler's name.
    void ComposeNames();

    std::string m_handlers[HandlerCount];
    std::string m_functions[HandlerCount];
    std::string m_group;
    float m_result = 0.0f;
    std::string m_onLoad;
    kx::misc::CLivePtr<kx::lua::CLua> m_lua;
};

} // namespace kminigames
