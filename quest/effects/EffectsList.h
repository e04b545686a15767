#pragma once
// Every running scene effect, newest first, updated once per frame by the game after the script threads.

#include "quest/effects/BaseEffect.h"

#include <list>

namespace qe {

class CEffectsList {
public:
    static CEffectsList& Instance();

    void AddEffect(CBaseEffectPtrT effect);
    // Each effect once; finished ones are dropped.
    void Update();
    // An alpha effect's target keeps the transparency it has now.
    void Clear() { m_effects.clear(); }
    size_t Count() const { return m_effects.size(); }

private:
    std::list<CBaseEffectPtrT> m_effects;
};

} // namespace qe
