#pragma once
// Gives any widget a tool tip: a hidden child covering its parent that, once the pointer has rested over it
// for more than half a second, asks the topmost window to show the text below the pointer, and asks it to
// hide the tip when the pointer leaves. A disabled widget (or one inside a disabled one) shows no tool tip.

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

    // text: a key of the string table (or plain text).
    void SetText(const std::u16string& text) { m_text.SetKey(text); }
    const std::u16string& GetText() const { return m_text.GetText(); }
    void StopShowToolTip() { m_hoverStart = 0; }
    bool IsShown() const { return m_shown; }

    // The window whose tool tip is shown: the current window's innermost child window.
    static CBaseWindow* GetTopWindow();

private:
    bool Inside(const IntVector& pos) const;
    // The widget it serves, or one around it, is greyed (FlagDisabled).
    bool IsOwnerDisabled() const;

    uint32_t m_hoverStart = 0;
    bool m_shown = false;
    IntVector m_pointer{0, 0};
    misc::CLocalString m_text;
};

} // namespace kx::gui
