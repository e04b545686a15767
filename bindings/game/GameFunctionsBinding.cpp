// The free functions of "game" and "game.misc", in the three sets of the registrations: shared, main state only,
// and those of the states that __QEBindGame serves.
#include "anim/Clip.h"
#include "bindings/game/GameDeclarers.h"
#include "bindings/std/StdArgs.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "game/player/profiles/ProfileNames.h"
#include "game/script/GameFunctions.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "gui/BaseWidget.h"

namespace kx::bindings {

namespace {

using kxbind::i::DeclareFunction;

// The character's code with its sign: codes above 127 are negative.
int CharToInt(Ch<char> c) { return static_cast<signed char>(c.value); }

std::u16string CreateGUIDString() { return misc::ToWide(misc::CreateGuidString()); }

} // namespace

void DeclareCommonFunctions(NamespaceDeclaration& game)
{
    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    misc->AddFunction(DeclareFunction("ReplaceTextInClipW", &game::ReplaceTextInClipW));
    game.AddFunction(DeclareFunction("IsValidProfileName", &game::IsValidProfileName));
    game.AddFunction(DeclareFunction("GetNextClipPhraseTime", &game::GetNextClipPhraseTime));
    game.AddNamespace(misc);
}

void DeclareMainFunctions(NamespaceDeclaration& game)
{
    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    game.AddFunction(DeclareFunction("CharToInt", &CharToInt));
    misc->AddFunction(DeclareFunction("CalcTextDrawRect", &game::CalcTextDrawRect));
    misc->AddFunction(DeclareFunction("CreateGUIDString", &CreateGUIDString));
    game.AddNamespace(misc);
}

void DeclareStateFunctions(NamespaceDeclaration& game)
{
    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    game.AddFunction(DeclareFunction("MyStringFormatW", &game::MyStringFormatW));
    game.AddFunction(DeclareFunction("GetDificultyLevel", &game::GetDificultyLevel));
    game.AddFunction(DeclareFunction("SetDificultyLevel", &game::SetDificultyLevel));
    game.AddFunction(DeclareFunction("GetSoundVolume", &game::GetSoundVolume));
    game.AddFunction(DeclareFunction("GetMusicVolume", &game::GetMusicVolume));
    game.AddFunction(DeclareFunction("AddEffectToWidget", &game::AddEffectToWidget));
    game.AddFunction(DeclareFunction("AddRemoveEffectToWidget", &game::AddRemoveEffectToWidget));
    misc->AddFunction(DeclareFunction("RenderBorderedClip", &game::RenderBorderedClip));
    game.AddNamespace(misc);
}

} // namespace kx::bindings
