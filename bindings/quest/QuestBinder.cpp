#include "bindings/quest/QuestBinder.h"

#include "quest/scripts/LevelScripts.h"
#include "script/bind/Bind.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

namespace {

// The classes of qe in their published order, each followed by its helper classes and nested tables.
void AddClasses(NamespaceDeclaration& scope)
{
    using P = QuestPointer;
    using W = QuestWalk;
    DeclareQuestData(scope);
    DeclareQuestDataInstance(scope);
    DeclareLuaThreadManager(scope);
    DeclareLuaThreadManagerInstance(scope);
    DeclareSceneWidget(scope);
    AddQuestPointer(scope, P::SceneWidget, "CSceneWidgetPtrT");
    DeclareObjectsBoxWidget(scope);
    AddQuestPointer(scope, P::ObjectsBoxWidget, "CObjectsBoxWidgetPtrT");
    DeclareTreeNode(scope);
    DeclareBaseSceneObject(scope);
    AddQuestPointer(scope, P::BaseSceneObject, "CBaseSceneObjectPtrT");
    DeclareSceneGroup(scope);
    AddQuestWalks(scope, W::GroupChildren, "CSceneGroup", "GroupChildIteratorT", "ConstGroupChildIteratorT");
    AddQuestPointer(scope, P::SceneGroup, "CSceneGroupPtrT");
    DeclareSceneObject(scope);
    AddQuestPointer(scope, P::SceneObject, "CSceneObjectPtrT");
    DeclareObject(scope);
    DeclareAreaPoint(scope);
    AddQuestPointer(scope, P::AreaPoint, "CAreaPointPtrT");
    DeclareQuestImageObject(scope);
    DeclareQuestClipObject(scope);
    DeclareArea(scope);
    AddQuestWalks(scope, W::AreaPoints, "CArea", "PointIteratorT", "ConstPointIteratorT");
    DeclareQuest(scope);
    AddQuestWalks(scope, W::QuestLevels, "CQuest", "LevelIteratorT", "ConstLevelIteratorT");
    DeclareLevel(scope);
    AddQuestPointer(scope, P::Level, "CLevelPtrT");
    AddQuestWalks(scope, W::LevelScenes, "CLevel", "SceneIteratorT", "ConstSceneIteratorT");
    DeclareScene(scope);
    DeclareBoolAreaPointPair(scope);
    DeclareBoolStringPair(scope);
    AddQuestWalks(scope, W::SceneObjects, "CScene", "ObjectIteratorT", "ConstObjectIteratorT");
    AddQuestPointer(scope, P::Scene, "CScenePtrT");
    DeclareObjectsBox(scope);
    AddQuestWalks(scope, W::BoxItems, "CObjectsBox", "ObjectsListIteratorT", "ConstObjectsListIteratorT");
    AddQuestPointer(scope, P::ObjectsBox, "CObjectsBoxPtrT");
    DeclareBoxItem(scope);
    DeclareEffectsList(scope);
    DeclareEffectsListInstance(scope);
    DeclareBaseEffect(scope);
    AddQuestPointer(scope, P::BaseEffect, "CBaseEffectPtrT");
    DeclareAlphaEffect(scope);
    AddQuestPointer(scope, P::AlphaEffect, "CAlphaEffectPtrT");
    DeclareQuestCursor(scope);
    AddQuestPointer(scope, P::Cursor, "CCursorPtrT");
    DeclareCursorInstance(scope);
    DeclareAlphaImageWidget(scope);
    AddQuestPointer(scope, P::AlphaImageWidget, "CAlphaImageWidgetPtrT");
    DeclareShaderDraw(scope);
}

} // namespace

void BindQuestEngine(lua::CLua& lua)
{
    lua.BeginDeclaration();
    NamespaceDeclaration* qe = kxbind::CHost::CreateNamespaceDeclaration("qe");
    DeclareClipHelpers(*qe);
    DeclareQuestFunctions(*qe);
    AddClasses(*qe);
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
