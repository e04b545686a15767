#include "bindings/quest/QuestBinder.h"

#include "bindings/quest/QuestDeclarers.h"
#include "quest/scripts/LevelScripts.h"
#include "script/Bind.h"
#include "script/FrameworkBinder.h"
#include "script/Lua.h"

namespace kx::bindings {

namespace {

using namespace kxbind::i;

// The classes of qe in their published order, each followed by its helper classes and nested tables.
void DeclareClasses(NamespaceDeclaration& qe)
{
    using P = QuestPointer;
    using W = QuestWalk;
    qe.AddClass(DeclareQuestData("CQuestData"))
        .AddNamespace(DeclareQuestDataInstance())
        .AddClass(DeclareLuaThreadManager("CLuaThreadManager"))
        .AddNamespace(DeclareLuaThreadManagerInstance())
        .AddClass(DeclareSceneWidget("CSceneWidget"))
        .AddClass(DeclareQuestPointer(P::SceneWidget, "CSceneWidgetPtrT"))
        .AddClass(DeclareObjectsBoxWidget("CObjectsBoxWidget"))
        .AddClass(DeclareQuestPointer(P::ObjectsBoxWidget, "CObjectsBoxWidgetPtrT"))
        .AddClass(DeclareTreeNode("CTreeNode"))
        .AddClass(DeclareBaseSceneObject("CBaseSceneObject"))
        .AddClass(DeclareQuestPointer(P::BaseSceneObject, "CBaseSceneObjectPtrT"))
        .AddClass(DeclareSceneGroup("CSceneGroup"))
        .AddNamespace(
            DeclareQuestWalks(W::GroupChildren, "CSceneGroup", "GroupChildIteratorT", "ConstGroupChildIteratorT"))
        .AddClass(DeclareQuestPointer(P::SceneGroup, "CSceneGroupPtrT"))
        .AddClass(DeclareSceneObject("CSceneObject"))
        .AddClass(DeclareQuestPointer(P::SceneObject, "CSceneObjectPtrT"))
        .AddClass(DeclareObject("CObject"))
        .AddClass(DeclareAreaPoint("CAreaPoint"))
        .AddClass(DeclareQuestPointer(P::AreaPoint, "CAreaPointPtrT"))
        .AddClass(DeclareQuestImageObject("CImageObject"))
        .AddClass(DeclareQuestClipObject("CClipObject"))
        .AddClass(DeclareArea("CArea"))
        .AddNamespace(DeclareQuestWalks(W::AreaPoints, "CArea", "PointIteratorT", "ConstPointIteratorT"))
        .AddClass(DeclareQuest("CQuest"))
        .AddNamespace(DeclareQuestWalks(W::QuestLevels, "CQuest", "LevelIteratorT", "ConstLevelIteratorT"))
        .AddClass(DeclareLevel("CLevel"))
        .AddClass(DeclareQuestPointer(P::Level, "CLevelPtrT"))
        .AddNamespace(DeclareQuestWalks(W::LevelScenes, "CLevel", "SceneIteratorT", "ConstSceneIteratorT"))
        .AddClass(DeclareScene("CScene"))
        .AddClass(DeclareBoolAreaPointPair("BoolAreaPointPair"))
        .AddClass(DeclareBoolStringPair("BoolStringPair"))
        .AddNamespace(DeclareQuestWalks(W::SceneObjects, "CScene", "ObjectIteratorT", "ConstObjectIteratorT"))
        .AddClass(DeclareQuestPointer(P::Scene, "CScenePtrT"))
        .AddClass(DeclareObjectsBox("CObjectsBox"))
        .AddNamespace(
            DeclareQuestWalks(W::BoxItems, "CObjectsBox", "ObjectsListIteratorT", "ConstObjectsListIteratorT"))
        .AddClass(DeclareQuestPointer(P::ObjectsBox, "CObjectsBoxPtrT"))
        .AddClass(DeclareBoxItem("BoxItem"))
        .AddClass(DeclareEffectsList("CEffectsList"))
        .AddNamespace(DeclareEffectsListInstance())
        .AddClass(DeclareBaseEffect("CBaseEffect"))
        .AddClass(DeclareQuestPointer(P::BaseEffect, "CBaseEffectPtrT"))
        .AddClass(DeclareAlphaEffect("CAlphaEffect"))
        .AddClass(DeclareQuestPointer(P::AlphaEffect, "CAlphaEffectPtrT"))
        .AddClass(DeclareCursor("CCursor"))
        .AddClass(DeclareQuestPointer(P::Cursor, "CCursorPtrT"))
        .AddNamespace(DeclareCursorInstance())
        .AddClass(DeclareAlphaImageWidget("CAlphaImageWidget"))
        .AddClass(DeclareQuestPointer(P::AlphaImageWidget, "CAlphaImageWidgetPtrT"))
        .AddClass(DeclareShaderDraw("CShaderDraw"));
}

} // namespace

void BindQuestEngineToLua(lua::CLua* lua)
{
    if (!lua)
        return;
    lua->BeginDeclaration();
    NamespaceDeclaration* qe = kxbind::CHost::CreateNamespaceDeclaration("qe");
    qe->AddNamespace(DeclareClipHelpers());
    DeclareQuestFunctions(*qe);
    DeclareClasses(*qe);
    lua->RegisterNamespace(qe);
    lua->EndDeclaration();
}

void BindMiniGamesToLua(lua::CLua* lua)
{
    if (!lua)
        return;
    lua->BeginDeclaration();
    NamespaceDeclaration* games = kxbind::CHost::CreateNamespaceDeclaration("kminigames");
    // The level's own state as it is now: later changes of the registry leave the value as it was.
    games->AddConstant(kxbind::i::DeclareConstant("g_MainLua", lua::CLua::GetLua(qe::LevelLuaName)))
        .AddClass(DeclareMiniGameWidget("CMiniGameWidget"))
        .AddClass(DeclareMiniGameWidgetPointer("CMiniGameWidgetPtrT"));
    lua->RegisterNamespace(games);
    lua->EndDeclaration();
}

void BindQuest(lua::CLua& lua)
{
    // A level state a script made (kx.lua.CLua("qe_level", false)) starts bare: the quest script it runs needs the
    // framework's tables, and the engine's calls push vectors and widgets of their classes.
    if (!lua.IsLuaValueDefined("kx"))
        lua::BindKX(lua);
    // The main state has qe from its start-up; a level state made by the game got it with the game's tables.
    if (!lua.IsLuaValueDefined("qe.CBaseSceneObject"))
        BindQuestEngineToLua(&lua);
    if (!lua.IsLuaValueDefined("kminigames.CMiniGameWidget"))
        BindMiniGamesToLua(&lua);
}

void InstallQuestBinder() { qe::SetApiRegistrar(&BindQuest); }

} // namespace kx::bindings
