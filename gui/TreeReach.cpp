/*
 * Searches everything below a widget, depth first with an explicit stack, to tell whether another
 * widget is there; windows also lead on to their child window.
 */
#include "gui/TreeReach.h"

#include "gui/BaseWindow.h"
#include "gui/Widget.h"

#include <unordered_set>
#include <vector>

namespace kx::gui {

bool IsInTree(const CBaseWidget& root, const CBaseWidget& node)
{
    // Iterative: a deep tree must not end the stack here either.
    std::vector<const CBaseWidget*> pending{&root};
    std::unordered_set<const CBaseWidget*> seen{&root};
    // Marked as seen when queued, not when visited, so a widget held by two lists is queued once
    // and even a cycle ends.
    const auto visit = [&](const CBaseWidget* next) {
        if (next && seen.insert(next).second)
            pending.push_back(next);
    };
    while (!pending.empty()) {
        const CBaseWidget* at = pending.back();
        pending.pop_back();
        if (at == &node)
            return true;
        for (const CBaseWidget::WidgetPtr& child : at->GetWidgets())
            visit(child.get());
        if (const auto* window = dynamic_cast<const CBaseWindow*>(at))
            visit(window->GetChildWindow().get());
    }
    return false;
}

} // namespace kx::gui
