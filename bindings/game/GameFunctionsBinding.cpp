// The free functions of "game" and "game.misc", in the three sets of the registrations: shared, main state only,
// and those of the states that __QEBindGame serves.
#include "anim/Clip.h"
#include "bindings/game/GameBinder.h"
#include "bindings/std/StdArgs.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"
#include "game/player/profiles/ProfileNames.h"
#include "game/script/GameFunctions.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "gui/BaseWidget.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {

using kxbind::i::DeclareFunction;

// The character's code with its sign: codes above 127 are negative.
int CharToInt(Ch<char> c) { return static_cast<signed char>(c.value); }

// The GUID is made as narrow text and widened here; returning it by value leaves no buffer shared
// between calls.
std::u16string CreateGUIDString() { return misc::ToWide(misc::CreateGuidString()); }

} // namespace

// This function and the two below each make a "misc" table of their own. On the main state this
// one and that of DeclareMainFunctions arrive in separate "game" tables, so their functions meet
// in one game.misc only because same-named tables are joined. A name used in one set should
// therefore not be reused in another that serves the same state.
void DeclareCommonFunctions(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    misc->AddFunction(DeclareFunction("ReplaceTextInClipW", &game::ReplaceTextInClipW));
    scope.AddFunction(DeclareFunction("IsValidProfileName", &game::IsValidProfileName));
    scope.AddFunction(DeclareFunction("GetNextClipPhraseTime", &game::GetNextClipPhraseTime));
    scope.AddNamespace(misc);
}

void DeclareMainFunctions(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    // CharToInt goes on "game" itself, not on "misc". It gives 65 for "A", while byte 233 reads as
    // 233 - 256 = -23, so scripts comparing codes must expect negative values.
    scope.AddFunction(DeclareFunction("CharToInt", &CharToInt));
    misc->AddFunction(DeclareFunction("CalcTextDrawRect", &game::CalcTextDrawRect));
    misc->AddFunction(DeclareFunction("CreateGUIDString", &CreateGUIDString));
    scope.AddNamespace(misc);
}

// QEBindGame declares the options class with its constants alone, so on such a state these free
// functions are how scripts reach the difficulty and the volumes. The difficulty can be read and
// set, the volumes only read.
void DeclareStateFunctions(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* misc = kxbind::CHost::CreateNamespaceDeclaration("misc");
    scope.AddFunction(DeclareFunction("MyStringFormatW", &game::MyStringFormatW));
    scope.AddFunction(DeclareFunction("GetDificultyLevel", &game::GetDificultyLevel));
    scope.AddFunction(DeclareFunction("SetDificultyLevel", &game::SetDificultyLevel));
    scope.AddFunction(DeclareFunction("GetSoundVolume", &game::GetSoundVolume));
    scope.AddFunction(DeclareFunction("GetMusicVolume", &game::GetMusicVolume));
    scope.AddFunction(DeclareFunction("AddEffectToWidget", &game::AddEffectToWidget));
    scope.AddFunction(DeclareFunction("AddRemoveEffectToWidget", &game::AddRemoveEffectToWidget));
    misc->AddFunction(DeclareFunction("RenderBorderedClip", &game::RenderBorderedClip));
    scope.AddNamespace(misc);
}

} // namespace kx::bindings
