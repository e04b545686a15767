#pragma once
// The quest engine's script interface: the table qe (published in the main state at start-up, before the start
// scripts run, and in each level's state when the level starts) and the mini-game table kminigames (level states
// only).

#include "bindings/Declarer.h"

namespace kx::bindings {

void BindQuestEngine(lua::CLua& lua);
void BindMiniGames(lua::CLua& lua);
// What a level start publishes in the level's state: both tables, each once.
void BindQuest(lua::CLua& lua);
// Hands the quest engine BindQuest for its level starts.
void InstallQuestBinder();

// The declarers, one translation unit per class; each adds what it declares to the namespace given, and
// BindQuestEngine calls them for qe in the published order.

// Scene objects.
void DeclareTreeNode(NamespaceDeclaration& scope);
void DeclareBaseSceneObject(NamespaceDeclaration& scope);
void DeclareSceneGroup(NamespaceDeclaration& scope);
void DeclareSceneObject(NamespaceDeclaration& scope);
void DeclareObject(NamespaceDeclaration& scope);
void DeclareAreaPoint(NamespaceDeclaration& scope);
void DeclareQuestImageObject(NamespaceDeclaration& scope);
void DeclareQuestClipObject(NamespaceDeclaration& scope);
void DeclareArea(NamespaceDeclaration& scope);

// The quest tree, inventory, effects, cursor and widgets.
void DeclareQuestData(NamespaceDeclaration& scope);
void DeclareLuaThreadManager(NamespaceDeclaration& scope);
void DeclareSceneWidget(NamespaceDeclaration& scope);
void DeclareObjectsBoxWidget(NamespaceDeclaration& scope);
void DeclareQuest(NamespaceDeclaration& scope);
void DeclareLevel(NamespaceDeclaration& scope);
void DeclareScene(NamespaceDeclaration& scope);
void DeclareObjectsBox(NamespaceDeclaration& scope);
void DeclareBoxItem(NamespaceDeclaration& scope);
void DeclareEffectsList(NamespaceDeclaration& scope);
void DeclareBaseEffect(NamespaceDeclaration& scope);
void DeclareAlphaEffect(NamespaceDeclaration& scope);
void DeclareQuestCursor(NamespaceDeclaration& scope);
void DeclareAlphaImageWidget(NamespaceDeclaration& scope);
void DeclareShaderDraw(NamespaceDeclaration& scope);

// Helper classes: the smart pointer of each shared class, the walks of each owner's lists (nested under the
// owner, non-const then const), and the two pairs.
enum class QuestPointer {
    SceneWidget,
    ObjectsBoxWidget,
    BaseSceneObject,
    SceneGroup,
    SceneObject,
    AreaPoint,
    Level,
    Scene,
    ObjectsBox,
    BaseEffect,
    AlphaEffect,
    Cursor,
    AlphaImageWidget
};
void AddQuestPointer(NamespaceDeclaration& scope, QuestPointer which, const char* name);
enum class QuestWalk { GroupChildren, AreaPoints, QuestLevels, LevelScenes, SceneObjects, BoxItems };
// The walk and the const walk of one owner list, in a namespace named after the owner.
void AddQuestWalks(NamespaceDeclaration& scope, QuestWalk which, const char* owner, const char* name,
                   const char* constName);
void DeclareBoolAreaPointPair(NamespaceDeclaration& scope);
void DeclareBoolStringPair(NamespaceDeclaration& scope);

// The free functions of qe and its singleton and clip-helper tables.
void DeclareQuestFunctions(NamespaceDeclaration& scope);
void DeclareQuestDataInstance(NamespaceDeclaration& scope);
void DeclareLuaThreadManagerInstance(NamespaceDeclaration& scope);
void DeclareEffectsListInstance(NamespaceDeclaration& scope);
void DeclareCursorInstance(NamespaceDeclaration& scope);
void DeclareClipHelpers(NamespaceDeclaration& scope);

// kminigames.
void DeclareMiniGameWidget(NamespaceDeclaration& scope);
void DeclareMiniGameWidgetPointer(NamespaceDeclaration& scope);

} // namespace kx::bindings
