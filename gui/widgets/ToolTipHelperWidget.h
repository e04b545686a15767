#pragma once
// Gives any widget a tool tip: a hidden child covering its parent that, once the pointer has rested over it
// for more than half a second, asks its window (when that is the topmost one) to show the text below the pointer,
// and asks it to hide the tip when the pointer leaves, or can no longer reach the widget (a window opened over it,
// the pointer left the game's window). A greyed or hidden widget (or one inside such a widget) shows no tool tip,
// and one shown goes as the widget greys or hides.

#include "core/text/LocalString.h"
#include "gui/Widget.h"

namespace kx::gui {

class CBaseWindow;

class CToolTipHelperWidget : public CWidget {
public:
    static constexpr uint32_t HoverMilliseconds = 500;
    static constexpr int BelowPointer = 30;

    CToolTipHelperWidget();

    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override;
    void DoUpdate() override;
    void SetParentWidget(CBaseWidget* parent) override;
    void LosePointer() override { Hide(); }

    // text: a key of the string table (or plain text).
    void SetText(const std::u16string& text) { m_text.SetKey(text); }
    const std::u16string& GetText() const { return m_text.GetText(); }
    void StopShowToolTip() { m_hoverStart = 0; }
    bool IsShown() const { return m_shown; }

    // The window whose tool tip is shown: the current window's innermost child window.
    static CBaseWindow* GetTopWindow();

private:
    bool Inside(const IntVector& pos) const;
    // The widget it serves, or one around it, is greyed or hidden: the player cannot use it, or does not see it.
    bool IsOwnerOff() const;
    // The tip goes from the window that shows it (not the topmost one, which may be a window opened over it since),
    // and the helper waits for the pointer to come back.
    void Hide();

    uint32_t m_hoverStart = 0;
    bool m_shown = false;
    IntVector m_pointer{0, 0};
    misc::CLocalString m_text;
};

} // namespace kx::gui
