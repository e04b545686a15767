// The free functions of "game" and "game.misc": options shortcuts, scene effects on widgets, the wide
// formatter, the profile-name check and the bordered clip drawing.
#include "anim/Clip.h"
#include "game/profiles/ProfileNames.h"
#include "game/script/GameFunctions.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "gui/BaseWidget.h"
#include "script/Bind.h"

namespace kx::bindings {

void DeclareGameFunctions(kxbind::i::NamespaceDeclaration& game)
{
    using kxbind::i::DeclareFunction;
    game.AddFunction(DeclareFunction("GetDificultyLevel", &game::GetDificultyLevel));
    game.AddFunction(DeclareFunction("SetDificultyLevel", &game::SetDificultyLevel));
    game.AddFunction(DeclareFunction("GetSoundVolume", &game::GetSoundVolume));
    game.AddFunction(DeclareFunction("GetMusicVolume", &game::GetMusicVolume));
    game.AddFunction(DeclareFunction("AddEffectToWidget", &game::AddEffectToWidget));
    game.AddFunction(DeclareFunction("AddRemoveEffectToWidget", &game::AddRemoveEffectToWidget));
    game.AddFunction(DeclareFunction("MyStringFormatW", &game::MyStringFormatW));
    game.AddFunction(DeclareFunction("IsValidProfileName", &game::IsValidProfileName));
    kxbind::i::NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    misc->AddFunction(DeclareFunction("ReplaceTextInClipW", &game::ReplaceTextInClipW));
    misc->AddFunction(DeclareFunction("RenderBorderedClip", &game::RenderBorderedClip));
    misc->AddFunction(DeclareFunction("CalcTextDrawRect", &game::CalcTextDrawRect));
    game.AddFunction(DeclareFunction("GetNextClipPhraseTime", &game::GetNextClipPhraseTime));
    game.AddNamespace(misc);
}

} // namespace kx::bindings
