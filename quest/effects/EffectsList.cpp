/*
 * Owns the running effects and drops each one once its Update returns false.
 */
#include "quest/effects/EffectsList.h"

#include "core/Singleton.h"

namespace qe {

CEffectsList& CEffectsList::Instance() { return kx::core::TSingleton<CEffectsList>::Instance(); }

void CEffectsList::AddEffect(CBaseEffectPtrT effect)
{
    if (effect)
        m_effects.push_front(std::move(effect));
}

void CEffectsList::Update()
{
    // An effect added during this loop goes in front of the iterator and first runs on the next
    // call.
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        if ((*it)->Update())
            ++it;
        else
            it = m_effects.erase(it);
    }
}

} // namespace qe
