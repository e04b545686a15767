#pragma once
// Whether one widget is reachable from another through child lists and child windows: adding a widget (or a
// child window) under a node it reaches would make the tree a cycle, and every walk over it endless.

namespace kx::gui {

class CBaseWidget;

// True when node is root or lies below it. Each widget is visited once, however many lists hold it.
bool IsInTree(const CBaseWidget& root, const CBaseWidget& node);

} // namespace kx::gui
