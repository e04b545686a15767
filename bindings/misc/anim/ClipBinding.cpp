// kx.misc.anim.CClip: a playing instance of a declared clip. "Load" with one argument resets the placement and
// drops the result; the two-argument form tells whether the clip was found. Found objects are handed out
// constant: the clip owns them.

#include "anim/Clip.h"
#include "bindings/misc/anim/AnimBinder.h"
#include "core/misc/Color.h"
#include "graphics/Renderer.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;
using kxbind::i::IntConstant;

namespace {

using kx::misc::anim::CClip;
using kx::misc::anim::CClipObject;
using kx::misc::anim::ClipId;
using FV = kx::misc::Vector<float>;

constexpr IntConstant kFlips[] = {{"FlipHorizontal", 1}, {"FlipVertical", 2}};

const FV GetPos(const CClip& c) { return c.GetPos(); }
const CClipObject* FindObject(const CClip& c, kxbind::i::Text<char> id) { return c.FindObject(id.data); }
bool Load(CClip& c, const ClipId& id, bool reset) { return c.Load(id, reset); }
void LoadAndReset(CClip& c, const ClipId& id) { c.Load(id, true); }
// Clips are rebuilt from their declarations on every Load; there is nothing to reload.
void ReloadClips() {}

} // namespace

void DeclareClip(NamespaceDeclaration& scope)
{
    ClassDeclaration<CClip> cls("CClip");
    cls.Ctor<>()
        .Ctor<const CClip&>(nullptr, true)
        .Constants(kFlips)
        .Method("Update", &CClip::Update)
        .Method("Draw", &CClip::Draw)
        .Method("GetViewSize", &CClip::GetViewSize)
        .Method("SetPos", kxbind::i::InPixelRange(&CClip::SetPos))
        .Function("GetPos", &GetPos)
        .Method("SetSize", kxbind::i::InPixelRange(&CClip::SetSize))
        .Method("GetSize", &CClip::GetSize)
        .Method("SetAngle", kxbind::i::InPixelRange(&CClip::SetAngle))
        .Method("GetAngle", &CClip::GetAngle)
        .Method("SetColor", &CClip::SetColor)
        .Method("GetColor", &CClip::GetColor)
        .Method("DisableSounds", &CClip::DisableSounds)
        .Method("Play", &CClip::Play)
        .Method("Stop", &CClip::Stop)
        .Method("Pause", &CClip::Pause)
        .Method("Clear", &CClip::Clear)
        .Method("SetTime", &CClip::SetTime)
        .Method("MoveTime", &CClip::MoveTime)
        .Function("FindObject", &FindObject)
        .Function("Load", &Load)
        .Function("Load", &LoadAndReset);
    scope.AddClass(cls);
}

void DeclareClipFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("ReloadClips", &ReloadClips));
}

} // namespace kx::bindings
