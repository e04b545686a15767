#include "gui/widgets/EditHistory.h"

#include <algorithm>

namespace kx::gui {

void CEditHistory::Push(const std::u16string& text)
{
    if (!m_states.empty() && m_count > 0 && m_states[m_count - 1] == text)
        return;
    if (m_states.size() > Depth) {
        m_states.erase(m_states.begin());
        if (m_count > 0)
            --m_count;
    }
    m_states.resize(std::min(m_states.size(), m_count));
    m_states.push_back(text);
    m_count = m_states.size();
}

const std::u16string& CEditHistory::Undo()
{
    --m_count;
    return m_states[m_count - 1];
}

const std::u16string& CEditHistory::Redo() { return m_states[m_count++]; }

} // namespace kx::gui
