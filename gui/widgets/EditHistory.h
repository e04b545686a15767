#pragma once
// The edit field's undo history of whole texts.

#include <cstddef>
#include <string>
#include <vector>

namespace kx::gui {

// Whole-text states: the first Count() are done, the rest undone. At most 41 states are kept.
class CEditHistory {
public:
    static constexpr size_t Depth = 40;

    void Push(const std::u16string& text);
    bool CanUndo() const { return !m_states.empty() && m_count > 1; }
    bool CanRedo() const { return m_count < m_states.size(); }
    // Only when CanUndo / CanRedo.
    const std::u16string& Undo();
    const std::u16string& Redo();
    size_t Size() const { return m_states.size(); }
    size_t Count() const { return m_count; }

private:
    std::vector<std::u16string> m_states;
    size_t m_count = 0;
};

} // namespace kx::gui
