#pragma once
// The window scripts build their screens from: input, drawing and update may be handled by the functions of
// a Lua table; a 3 x 3 tiled background whose inner area can snap to whole tile steps; dragging kept on the
// screen; open and close sounds, show and hide effects; and the tool tip its widgets ask for.

#include "gui/BaseWindow.h"
#include "gui/LuaForwarding.h"

#include <string>

namespace kx::graphics {
class CImage;
}

namespace kx::gui {

class CImageWidget;
class CLabelWidget;

class CWindow : public TLuaForwarding<CBaseWindow, CWindow> {
public:
    using SoundName = kx::String<char, 88>;

    CWindow();
    CWindow(const graphics::CImage& background, const Id& id);
    ~CWindow() override;

    void SetSize(float width, float height) override;
    FloatVector GetPreferredSize() const override;
    void OnChildAction(const char* action, CWidget* sender) override;
    // Dragging around the forwarding: a refused press starts it, moves follow it, a release ends it.
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override;
    void Load(const core::CSettingsGroup& group, const core::CSettingsGroup& templates) override;
    void DoDraw(graphics::CRenderer* renderer) const override;
    void DoUpdate() override;
    void OnWindowOpened() override;
    bool OnWindowClosing() override;

    // The base window's handling of each event, never the Lua handler ("Super..." in scripts).
    bool SuperOnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast);
    bool SuperOnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast);
    bool SuperOnKeyUp(int key, int keyboardState, uint32_t keyData, bool broadcast);
    bool SuperOnMouseMove(const IntVector& pos, int keyboardState, bool broadcast);
    bool SuperOnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast);
    bool SuperOnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast);
    bool SuperOnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast);
    bool SuperOnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast);
    void SuperOnChildAction(const char* action, CWidget* sender) { CBaseWidget::OnChildAction(action, sender); }

    void SetCanDrag(bool canDrag) { m_canDrag = canDrag; }
    bool IsCanDrag() const { return m_canDrag; }
    bool IsDragging() const { return m_dragging; }
    void SetOverloadTable(const std::string& name) { m_handlers.SetTable(name); }
    const std::string& GetOverloadTable() const { return m_handlers.GetTable(); }
    void SetLua(lua::CLua* lua) { m_handlers.SetHost(lua); }
    const CLuaHandlers& GetHandlers() const { return m_handlers; }
    void SetTileStep(int x, int y) { m_tileStepX = x, m_tileStepY = y; }
    void SetSounds(const SoundName& open, const SoundName& close) { m_openSound = open, m_closeSound = close; }
    void SetEffects(const std::u16string& show, const std::u16string& hide)
    {
        m_showEffect = show, m_hideEffect = hide;
    }
    CImageWidget* GetBackground() const { return m_background.get(); }
    CLabelWidget* GetToolTipLabel() const { return m_toolTipLabel.get(); }
    CImageWidget* GetToolTipBackground() const { return m_toolTipBackground.get(); }

    // position in window coordinates; the label is centred on it horizontally, its top at it.
    void ShowToolTip(const IntVector& position, const std::u16string& text);
    void HideToolTip();

    // The source (design) resolution that dragging keeps a window inside: the running application's,
    // else the one set here (tests), else 1024 x 768.
    static void SetDesignResolution(const IntVector& resolution);
    static IntVector GetDesignResolution();

private:
    friend class TLuaForwarding<CBaseWindow, CWindow>;
    static constexpr LuaAnswer Answer = LuaAnswer::Replaces;
    const char* FindLuaHandler(CLuaHandlers::Event event) { return m_handlers.Find(event); }
    lua::CLua* GetLuaHost() const { return m_handlers.GetHost(); }

    void SetBackground(const boost::intrusive_ptr<CImageWidget>& background);
    void LoadToolTip(const core::CSettingsGroup& windowTemplate, const core::CSettingsGroup& templates);
    void DragTo(const IntVector& pos);
    void StartEffect(std::u16string& name);

    // Once, at the first update (when the window shows and its scripts have run): a handler table or state
    // named in the XML that does not exist.
    void CheckHandlerTable();

    CLuaHandlers m_handlers;
    // Where the window was declared ("properties/gui.xml: <window id=...>") and the state it names, for the check.
    std::string m_declaredAt;
    std::string m_luaState;
    bool m_handlersChecked = false;
    std::string m_onActionScript;
    boost::intrusive_ptr<CImageWidget> m_background;
    boost::intrusive_ptr<CImageWidget> m_toolTipBackground;
    Insets<int> m_toolTipInsets;
    boost::intrusive_ptr<CLabelWidget> m_toolTipLabel;
    // The template's own line breaking and width, which a tip too wide for the window sets aside for itself.
    bool m_toolTipWraps = false;
    float m_toolTipWidth = 0;
    bool m_canDrag = true;
    bool m_dragging = false;
    FloatVector m_dragAnchor;
    std::u16string m_showEffect;
    std::u16string m_hideEffect;
    SoundName m_openSound;
    SoundName m_closeSound;
    int m_tileStepX = 0;
    int m_tileStepY = 0;
};

} // namespace kx::gui
