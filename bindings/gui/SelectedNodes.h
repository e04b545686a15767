#pragma once
// "SelectedNodesT": the vector of tree nodes that scripts make and the tree fills with its selection.

#include "gui/editor/TreeWidget.h"
#include "script/bind/CheckedSequence.h"

namespace kx::bindings {

using SelectedNodes = kxbind::i::CheckedVector<gui::CTreeWidget::CNode*>;

} // namespace kx::bindings
