#pragma once
// The quest engine's script interface, published as the table qe in the level's state at every level start: the
// tree, scene and widget classes that the quest scripts receive, and the inventory they fill.

namespace kxbind::i {
class NamespaceDeclaration;
}
namespace kx::lua {
class CLua;
}

namespace kx::bindings {

// Declares qe in lua (once per state) and hands the quest engine this entry point for its level starts.
void BindQuest(lua::CLua& lua);
void InstallQuestBinder();

void DeclareQuestTree(kxbind::i::NamespaceDeclaration& qe);
void DeclareQuestWidgets(kxbind::i::NamespaceDeclaration& qe);

} // namespace kx::bindings
