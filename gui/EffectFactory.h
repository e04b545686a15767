#pragma once
// Effects by name: the process-wide map from an effect name ("show_window_effect", ...) to the function that
// makes one. Windows start their show and hide effects through it; the game layer registers its effects.

#include "gui/Effect.h"

#include <boost/intrusive_ptr.hpp>

#include <functional>
#include <map>
#include <string>

namespace kx::gui {

class CEffectFactory {
public:
    using Creator = std::function<CEffect*()>;

    static CEffectFactory& Instance();

    // A name already registered keeps its first creator; the call then returns false.
    bool Register(const std::u16string& name, Creator creator);
    bool IsRegistered(const std::u16string& name) const { return m_creators.count(name) != 0; }
    // Null for a name that is not registered.
    boost::intrusive_ptr<CEffect> Create(const std::u16string& name) const;

private:
    std::map<std::u16string, Creator> m_creators;
};

} // namespace kx::gui
