#include "bindings/quest/QuestBinder.h"

#include "quest/LevelScripts.h"
#include "script/Bind.h"
#include "script/Lua.h"

namespace kx::bindings {

void BindQuest(lua::CLua& lua)
{
    // A level start in a state that already has the table leaves it as it is.
    if (lua.IsLuaValueDefined("qe.CBaseSceneObject"))
        return;
    lua.BeginDeclaration();
    kxbind::i::NamespaceDeclaration* qe = kxbind::CHost::CreateNamespaceDeclaration("qe");
    DeclareQuestTree(*qe);
    DeclareQuestWidgets(*qe);
    DeclareShaderDraw(*qe);
    lua.RegisterNamespace(qe);
    kxbind::i::NamespaceDeclaration* games = kxbind::CHost::CreateNamespaceDeclaration("kminigames");
    DeclareMiniGameWidget(*games);
    lua.RegisterNamespace(games);
    lua.EndDeclaration();
}

void InstallQuestBinder() { qe::SetApiRegistrar(&BindQuest); }

} // namespace kx::bindings
