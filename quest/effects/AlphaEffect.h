#pragma once
// A fade of one scene object: drives its transparency from its own timer, then hands the object its own colour
// back by resetting the transparency to "not set".

#include "quest/effects/BaseEffect.h"
#include "quest/objects/BaseSceneObject.h"

namespace kx::core {
class CGroupTimer;
class CTimer;
} // namespace kx::core

namespace qe {

class CAlphaEffect : public CBaseEffect {
public:
    // group null: the time manager's root group.
    CAlphaEffect(CBaseSceneObjectPtrT target, bool fadeIn, bool full, float duration, kx::core::CGroupTimer* group);
    ~CAlphaEffect() override;
    CAlphaEffect(const CAlphaEffect&) = delete;
    CAlphaEffect& operator=(const CAlphaEffect&) = delete;

    bool Update() override;
    const CBaseSceneObjectPtrT& GetTarget() const { return m_target; }

private:
    CBaseSceneObjectPtrT m_target;
    float m_duration;
    kx::core::CTimer* m_timer;
    bool m_fadeIn;
    bool m_full;
};

using CAlphaEffectPtrT = boost::intrusive_ptr<CAlphaEffect>;

} // namespace qe
