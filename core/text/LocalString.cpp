/*
 * Expands a key once when it is set; later table reloads leave the text unchanged.
 */
#include "core/text/LocalString.h"

#include "core/text/StringTable.h"

namespace kx::misc {

void CLocalString::SetKey(std::u16string key)
{
    m_key = std::move(key);
    m_text = CStringTable::Instance().FormatByStringsID(std::u16string_view(m_key));
}

} // namespace kx::misc
