#include "bindings/quest/QuestBinder.h"

#include "bindings/quest/QuestDeclarers.h"
#include "quest/scripts/LevelScripts.h"
#include "script/Bind.h"
#include "script/FrameworkBinder.h"
#include "script/Lua.h"

namespace kx::bindings {

namespace {

using kxbind::i::NamespaceDeclaration;

// The classes of qe in their published order, each followed by its helper classes and nested tables.
void DeclareClasses(NamespaceDeclaration& qe)
{
    using P = QuestPointer;
    using W = QuestWalk;
    DeclareQuestData(qe);
    DeclareQuestDataInstance(qe);
    DeclareLuaThreadManager(qe);
    DeclareLuaThreadManagerInstance(qe);
    DeclareSceneWidget(qe);
    DeclareQuestPointer(qe, P::SceneWidget, "CSceneWidgetPtrT");
    DeclareObjectsBoxWidget(qe);
    DeclareQuestPointer(qe, P::ObjectsBoxWidget, "CObjectsBoxWidgetPtrT");
    DeclareTreeNode(qe);
    DeclareBaseSceneObject(qe);
    DeclareQuestPointer(qe, P::BaseSceneObject, "CBaseSceneObjectPtrT");
    DeclareSceneGroup(qe);
    DeclareQuestWalks(qe, W::GroupChildren, "CSceneGroup", "GroupChildIteratorT", "ConstGroupChildIteratorT");
    DeclareQuestPointer(qe, P::SceneGroup, "CSceneGroupPtrT");
    DeclareSceneObject(qe);
    DeclareQuestPointer(qe, P::SceneObject, "CSceneObjectPtrT");
    DeclareObject(qe);
    DeclareAreaPoint(qe);
    DeclareQuestPointer(qe, P::AreaPoint, "CAreaPointPtrT");
    DeclareQuestImageObject(qe);
    DeclareQuestClipObject(qe);
    DeclareArea(qe);
    DeclareQuestWalks(qe, W::AreaPoints, "CArea", "PointIteratorT", "ConstPointIteratorT");
    DeclareQuest(qe);
    DeclareQuestWalks(qe, W::QuestLevels, "CQuest", "LevelIteratorT", "ConstLevelIteratorT");
    DeclareLevel(qe);
    DeclareQuestPointer(qe, P::Level, "CLevelPtrT");
    DeclareQuestWalks(qe, W::LevelScenes, "CLevel", "SceneIteratorT", "ConstSceneIteratorT");
    DeclareScene(qe);
    DeclareBoolAreaPointPair(qe);
    DeclareBoolStringPair(qe);
    DeclareQuestWalks(qe, W::SceneObjects, "CScene", "ObjectIteratorT", "ConstObjectIteratorT");
    DeclareQuestPointer(qe, P::Scene, "CScenePtrT");
    DeclareObjectsBox(qe);
    DeclareQuestWalks(qe, W::BoxItems, "CObjectsBox", "ObjectsListIteratorT", "ConstObjectsListIteratorT");
    DeclareQuestPointer(qe, P::ObjectsBox, "CObjectsBoxPtrT");
    DeclareBoxItem(qe);
    DeclareEffectsList(qe);
    DeclareEffectsListInstance(qe);
    DeclareBaseEffect(qe);
    DeclareQuestPointer(qe, P::BaseEffect, "CBaseEffectPtrT");
    DeclareAlphaEffect(qe);
    DeclareQuestPointer(qe, P::AlphaEffect, "CAlphaEffectPtrT");
    DeclareQuestCursor(qe);
    DeclareQuestPointer(qe, P::Cursor, "CCursorPtrT");
    DeclareCursorInstance(qe);
    DeclareAlphaImageWidget(qe);
    DeclareQuestPointer(qe, P::AlphaImageWidget, "CAlphaImageWidgetPtrT");
    DeclareShaderDraw(qe);
}

} // namespace

void BindQuestEngine(lua::CLua& lua)
{
    lua.BeginDeclaration();
    NamespaceDeclaration* qe = kxbind::CHost::CreateNamespaceDeclaration("qe");
    DeclareClipHelpers(*qe);
    DeclareQuestFunctions(*qe);
    DeclareClasses(*qe);
    lua.RegisterNamespace(qe);
    lua.EndDeclaration();
}

void BindMiniGames(lua::CLua& lua)
{
    lua.BeginDeclaration();
    NamespaceDeclaration* games = kxbind::CHost::CreateNamespaceDeclaration("kminigames");
    // The level's own state as it is now: later changes of the registry leave the value as it was.
    games->AddConstant(kxbind::i::DeclareConstant("g_MainLua", lua::CLua::GetLua(qe::LevelLuaName)));
    DeclareMiniGameWidget(*games);
    DeclareMiniGameWidgetPointer(*games);
    lua.RegisterNamespace(games);
    lua.EndDeclaration();
}

void BindQuest(lua::CLua& lua)
{
    // A level state a script made (kx.lua.CLua("qe_level", false)) starts bare: the quest script it runs needs the
    // framework's tables, and the engine's calls push vectors and widgets of their classes.
    if (!lua.IsLuaValueDefined("kx"))
        lua::BindKX(lua);
    // The main state has qe from its start-up; a level state made by the game got it with the game's tables.
    if (!lua.IsLuaValueDefined("qe.CBaseSceneObject"))
        BindQuestEngine(lua);
    if (!lua.IsLuaValueDefined("kminigames.CMiniGameWidget"))
        BindMiniGames(lua);
}

void InstallQuestBinder() { qe::SetApiRegistrar(&BindQuest); }

} // namespace kx::bindings
