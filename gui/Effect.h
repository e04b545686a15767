#pragma once
// Base of everything attached to a widget with AddEffect: initialised when attached, advanced once per frame,
// given a chance to draw around the widget, and dropped by the widget once it reports dead.

#include "core/lifetime/RefCountedObj.h"

namespace kx::graphics {
class CRenderer;
}

namespace kx::gui {

class CBaseWidget;

class CEffect : public misc::CRefCountedObj {
public:
    CEffect() = default;
    ~CEffect() override = default;

    virtual void InitWidget(CBaseWidget& widget) {}
    virtual void UpdateWidget(CBaseWidget& widget) {}
    // Both return IsDead so that derived effects can skip their drawing once finished.
    virtual bool PreDrawWidget(const CBaseWidget& widget, graphics::CRenderer* renderer) { return IsDead(); }
    virtual bool PostDrawWidget(const CBaseWidget& widget, graphics::CRenderer* renderer) { return IsDead(); }

    bool IsDead() const { return m_dead; }
    void SetDead(bool dead) { m_dead = dead; }

private:
    bool m_dead = false;
};

} // namespace kx::gui
