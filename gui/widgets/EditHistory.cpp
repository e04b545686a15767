#include "gui/widgets/EditHistory.h"

#include <algorithm>

namespace kx::gui {

void CEditHistory::Push(const std::u16string& text)
{
    if (!m_states.empty() && m_count > 0 && m_states[m_count - 1] == text)
        return;
    // The undone states go first: only a history still full after them loses its oldest state. Trimmed before the
    // undone ones were dropped, a full history undone to its oldest state lost that state and kept none to undo to.
    m_states.resize(std::min(m_states.size(), m_count));
    m_states.push_back(text);
    if (m_states.size() > Depth + 1)
        m_states.erase(m_states.begin());
    m_count = m_states.size();
}

const std::u16string& CEditHistory::Undo()
{
    --m_count;
    return m_states[m_count - 1];
}

const std::u16string& CEditHistory::Redo() { return m_states[m_count++]; }

} // namespace kx::gui
