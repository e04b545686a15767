#pragma once
// The quest engine's script interface, published as the tables qe and kminigames in the level's state at every
// level start: the tree, scene and widget classes that the quest scripts receive, the inventory they fill, and the
// mini-game host.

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
void DeclareShaderDraw(kxbind::i::NamespaceDeclaration& qe);
void DeclareMiniGameWidget(kxbind::i::NamespaceDeclaration& games);

} // namespace kx::bindings
