#pragma once
// A fade of one scene object: drives its transparency from its own timer, then hands the object its own colour
// back by resetting the transparency to "not set".

#include "core/lifetime/LivePtr.h"
#include "core/time/Timer.h"
#include "quest/effects/BaseEffect.h"
#include "quest/objects/BaseSceneObject.h"

namespace kx::core {
class CGroupTimer;
} // namespace kx::core

namespace qe {

class CAlphaEffect : public CBaseEffect {
public:
    // group null: the time manager's root group. The timer goes with its group (a script's group that it lets go):
    // the effect then ends at its next update.
    CAlphaEffect(CBaseSceneObjectPtrT target, bool fadeIn, bool full, float duration, kx::core::CGroupTimer* group);
    ~CAlphaEffect() override;
    CAlphaEffect(const CAlphaEffect&) = delete;
    CAlphaEffect& operator=(const CAlphaEffect&) = delete;

    bool Update() override;
    const CBaseSceneObjectPtrT& GetTarget() const { return m_target; }

private:
    CBaseSceneObjectPtrT m_target;
    float m_duration;
    kx::misc::CLivePtr<kx::core::CTimer> m_timer;
    bool m_fadeIn;
    bool m_full;
};

using CAlphaEffectPtrT = boost::intrusive_ptr<CAlphaEffect>;

} // namespace qe
