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

namespace {
// Until scripts have a colour class, the colour comes as its packed 0xAARRGGBB number.
void RenderBorderedClip(graphics::CRenderer* renderer, const misc::anim::CClip* clip, float x, float y, int argb)
{
    const auto packed = uint32_t(argb);
    game::RenderBorderedClip(
        renderer, clip, x, y,
        {int(packed >> 24), int((packed >> 16) & 0xFF), int((packed >> 8) & 0xFF), int(packed & 0xFF)});
}
} // namespace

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
    misc->AddFunction(DeclareFunction("RenderBorderedClip", &RenderBorderedClip));
    misc->AddFunction(DeclareFunction("CalcTextDrawRect", &game::CalcTextDrawRect));
    game.AddFunction(DeclareFunction("GetNextClipPhraseTime", &game::GetNextClipPhraseTime));
    game.AddNamespace(misc);
}

} // namespace kx::bindings
