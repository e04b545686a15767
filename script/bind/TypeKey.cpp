#include "script/bind/TypeKey.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>

namespace kxbind::i {

const std::string& TypeKey::Name() const
{
    // Demangling costs an allocation; names are asked for often while scoring, so keep them.
    static std::map<std::type_index, std::string> cache;
    static const std::string none = "<none>";
    if (!m_info)
        return none;
    auto [it, inserted] = cache.try_emplace(Index());
    if (inserted) {
        int status = 0;
        char* text = abi::__cxa_demangle(m_info->name(), nullptr, nullptr, &status);
        it->second = status == 0 && text ? text : m_info->name();
        std::free(text);
    }
    return it->second;
}

} // namespace kxbind::i
