#pragma once
// Base of everything attached to a widget with AddEffect: initialised when attached, advanced once per frame,
// given a chance to draw around the widget, and dropped by the widget once it reports dead.

#include "core/lifetime/RefCountedObj.h"

#include <algorithm>
#include <cmath>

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

protected:
    // A duration or delay in milliseconds as a script gives it, made safe to compute with: NaN is 0 and nothing goes
    // beyond about eleven days either way (an infinity included), so every sum and ratio of times stays finite and
    // converts to a number of steps or a colour channel.
    static float FiniteTime(float milliseconds)
    {
        constexpr float kLimit = 1e9f;
        return std::isnan(milliseconds) ? 0.0f : std::clamp(milliseconds, -kLimit, kLimit);
    }

private:
    bool m_dead = false;
};

} // namespace kx::gui
