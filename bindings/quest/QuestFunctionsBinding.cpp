// The free functions of qe (texts, the cursor, level start and close, node numbers, editor selection, inventory
// state, clip timing) and of qe.misc (clip helpers).
#include "anim/Clip.h"
#include "anim/ClipObject.h"
#include "bindings/quest/QuestBinder.h"
#include "core/settings/Settings.h"
#include "gui/Window.h"
#include "quest/Level.h"
#include "quest/ObjectsBox.h"
#include "quest/editor/EditorSelection.h"
#include "quest/editor/TreeNodeHandles.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/scripts/QuestFunctions.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"
#include "script/lua/Lua.h"

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::DeclareFunction;
using kxbind::i::Text;

namespace {

using Text = std::u16string;

Text FormatText(const Text& format, const Text& a) { return qe::StringFormat(format, a); }
Text FormatInts(const Text& format, int a, int b) { return qe::StringFormat(format, a, b); }
Text ReplaceDollarByS(const Text& text) { return qe::ReplaceDollarByS(text); }
Text PrepareProfileName(const Text& text) { return qe::PrepareProfileName(text); }
// Without a renderer to map the design point through, the pointer stays where it is.
void ChangeCursorPos(int x, int y)
{
    if (const kx::graphics::CRenderer* renderer = qe::GetScriptRenderer())
        qe::ChangeCursorPos(*renderer, x, y);
}
// The whole id, zero bytes included: "garden\0x" is no level, not "garden".
bool PlayLevel(kxbind::i::Text<char> id) { return qe::RequestLevel({id.data, id.length}); }
// The scene id is a fixed-capacity name, as scene ids are everywhere else.
int StartLevel(kx::lua::CLua* lua, kx::gui::CWindow* window, qe::CLevel* level, const kx::String<char, 88>& sceneId,
               const kx::core::CSettings* settings, const std::string& initScript, const Text& text1, const Text& text2,
               bool flag)
{
    return qe::StartLevel(lua, window, level, std::string(sceneId.c_str(), sceneId.length()), settings, initScript,
                          text1, text2, flag);
}

} // namespace

void DeclareQuestFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("StringFormat", &FormatText))
        .AddFunction(DeclareFunction("StringFormat", &FormatInts))
        .AddFunction(DeclareFunction("ChangeCursorPos", &ChangeCursorPos))
        .AddFunction(DeclareFunction("PrepareProfileName", &PrepareProfileName))
        .AddFunction(DeclareFunction("ReplaceDollarByS", &ReplaceDollarByS))
        .AddFunction(DeclareFunction("StartLevel", &StartLevel))
        .AddFunction(DeclareFunction("TreeNodeToInt", &qe::TreeNodeToInt))
        .AddFunction(DeclareFunction("IntToIntTreeNode", &qe::IntToIntTreeNode))
        .AddFunction(DeclareFunction("SincSelection", &qe::SincSelection))
        .AddFunction(DeclareFunction("SincGroupSelection", &qe::SincGroupSelection))
        .AddFunction(DeclareFunction("OnClose", &qe::OnClose))
        .AddFunction(DeclareFunction("FindObjectInventCondition", &qe::FindObjectInventCondition))
        .AddFunction(DeclareFunction("GetClipTime", &qe::GetClipTime))
        .AddFunction(DeclareFunction("Clip_GetObjectById", &qe::Clip_GetObjectById))
        // The game's own: the menu asks it for a level.
        .AddFunction(DeclareFunction("PlayLevel", &PlayLevel));
}

void DeclareClipHelpers(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* misc = CHost::CreateNamespaceDeclaration("misc");
    misc->AddFunction(DeclareFunction("FindChildClipById", &qe::FindChildClipById))
        .AddFunction(DeclareFunction("ReplaceTextInClip", &qe::ReplaceTextInClip))
        .AddFunction(DeclareFunction("ReplaceImageInClip", &qe::ReplaceImageInClip))
        .AddFunction(DeclareFunction("InitObjectEffectS14", &qe::InitObjectEffectS14))
        .AddFunction(DeclareFunction("InitLeaveAreaEffectS15", &qe::InitLeaveAreaEffectS15));
    scope.AddNamespace(misc);
}

} // namespace kx::bindings
