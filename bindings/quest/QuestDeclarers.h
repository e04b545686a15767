#pragma once
// The declarers of the quest engine's script API, one translation unit per class; BindQuestEngineToLua files
// their results under qe in the published order.

namespace kxbind::i {

class GenericClass;
class NamespaceDeclaration;

// Scene objects.
GenericClass* DeclareTreeNode(const char* name);
GenericClass* DeclareBaseSceneObject(const char* name);
GenericClass* DeclareSceneGroup(const char* name);
GenericClass* DeclareSceneObject(const char* name);
GenericClass* DeclareObject(const char* name);
GenericClass* DeclareAreaPoint(const char* name);
GenericClass* DeclareQuestImageObject(const char* name);
GenericClass* DeclareQuestClipObject(const char* name);
GenericClass* DeclareArea(const char* name);

// The quest tree, inventory, effects, cursor and widgets.
GenericClass* DeclareQuestData(const char* name);
GenericClass* DeclareLuaThreadManager(const char* name);
GenericClass* DeclareSceneWidget(const char* name);
GenericClass* DeclareObjectsBoxWidget(const char* name);
GenericClass* DeclareQuest(const char* name);
GenericClass* DeclareLevel(const char* name);
GenericClass* DeclareScene(const char* name);
GenericClass* DeclareObjectsBox(const char* name);
GenericClass* DeclareBoxItem(const char* name);
GenericClass* DeclareEffectsList(const char* name);
GenericClass* DeclareBaseEffect(const char* name);
GenericClass* DeclareAlphaEffect(const char* name);
GenericClass* DeclareCursor(const char* name);
GenericClass* DeclareAlphaImageWidget(const char* name);
GenericClass* DeclareShaderDraw(const char* name);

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
GenericClass* DeclareQuestPointer(QuestPointer which, const char* name);
enum class QuestWalk { GroupChildren, AreaPoints, QuestLevels, LevelScenes, SceneObjects, BoxItems };
// The walk and the const walk of one owner list, in a namespace named after the owner.
NamespaceDeclaration* DeclareQuestWalks(QuestWalk which, const char* owner, const char* name, const char* constName);
GenericClass* DeclareBoolAreaPointPair(const char* name);
GenericClass* DeclareBoolStringPair(const char* name);

// The free functions of qe and its singleton and clip-helper tables.
void DeclareQuestFunctions(NamespaceDeclaration& qe);
NamespaceDeclaration* DeclareQuestDataInstance();
NamespaceDeclaration* DeclareLuaThreadManagerInstance();
NamespaceDeclaration* DeclareEffectsListInstance();
NamespaceDeclaration* DeclareCursorInstance();
NamespaceDeclaration* DeclareClipHelpers();

// kminigames.
GenericClass* DeclareMiniGameWidget(const char* name);
GenericClass* DeclareMiniGameWidgetPointer(const char* name);

} // namespace kxbind::i
