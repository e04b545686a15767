/*
 * Keeps creators by name in one process-wide map: Register fills it, and Create looks a name up,
 * logging an error on a miss.
 */
#include "gui/EffectFactory.h"

#include "core/diag/Logger.h"
#include "core/text/TextConversion.h"

namespace kx::gui {

CEffectFactory& CEffectFactory::Instance()
{
    static CEffectFactory factory;
    return factory;
}

bool CEffectFactory::Register(const std::u16string& name, Creator creator)
{
    // Refused here because Create calls the stored function without checking it.
    if (!creator)
        return false;
    return m_creators.emplace(name, std::move(creator)).second;
}

boost::intrusive_ptr<CEffect> CEffectFactory::Create(const std::u16string& name) const
{
    const auto it = m_creators.find(name);
    if (it == m_creators.end()) {
        KX_LOG("gui", diag::LogError, "effect \"%s\" is not registered", misc::WideToUtf8(name).c_str());
        return nullptr;
    }
    return boost::intrusive_ptr<CEffect>(it->second());
}

} // namespace kx::gui
