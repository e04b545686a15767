#pragma once
// Scales a widget from a begin scale to an end scale about a fixed point of its parent's coordinates. Scripts
// attach it to scene widgets ("game.AddEffectToWidget").

#include "core/misc/FloatMatrix.h"
#include "core/misc/Vector.h"
#include "gui/Effect.h"

namespace game {

class CSimpleSceneEffect : public kx::gui::CEffect {
public:
    using Vec = kx::misc::Vector<float>;

    // A point with both coordinates below -500 stands for the widget's size.
    CSimpleSceneEffect(float time, const Vec& point, const Vec& beginScale, const Vec& endScale);

    void InitWidget(kx::gui::CBaseWidget& widget) override;
    void UpdateWidget(kx::gui::CBaseWidget& widget) override;

private:
    Vec OffsetFor(const Vec& scale) const;

    Vec m_begin;
    Vec m_end;
    kx::misc::FloatMatrix m_saved;
    float m_start = 0;
    float m_duration;
    Vec m_size;
    Vec m_offset;
    Vec m_point;
};

} // namespace game
