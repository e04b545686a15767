#include "gui/EffectFactory.h"

namespace kx::gui {

CEffectFactory& CEffectFactory::Instance()
{
    static CEffectFactory factory;
    return factory;
}

bool CEffectFactory::Register(const std::u16string& name, Creator creator)
{
    if (!creator)
        return false;
    return m_creators.emplace(name, std::move(creator)).second;
}

boost::intrusive_ptr<CEffect> CEffectFactory::Create(const std::u16string& name) const
{
    const auto it = m_creators.find(name);
    return it == m_creators.end() ? nullptr : boost::intrusive_ptr<CEffect>(it->second());
}

} // namespace kx::gui
