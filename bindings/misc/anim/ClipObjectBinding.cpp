// kx.misc.anim.CClipObject: the abstract object of a clip. Calls of virtual operations reach the object's own
// kind. Key points, path objects and declaration records have no script class: calls that need one fail with
// the binding's report.

#include "anim/ClipObject.h"
#include "anim/PathObject.h"
#include "bindings/misc/anim/AnimBinder.h"
#include "core/misc/Color.h"
#include "graphics/Renderer.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::IntConstant;

namespace {

using kx::misc::anim::CClipObject;

// Describes the common clip object to scripts: playback, placement, colour, flags, path and sound,
// mostly as direct member pointers. The image, view and text objects name this class as their Base
// and register only what they add, so an entry changed here concerns them as well. No constructor
// or factory is registered, so a script gets such an object from elsewhere, for instance from a
// clip's FindObject. The constants below take their values from the class's own enums and so
// follow any change there.
constexpr IntConstant kStates[] = {{"AnimationStatePlaying", CClipObject::AnimationStatePlaying},
                                   {"AnimationStatePaused", CClipObject::AnimationStatePaused},
                                   {"AnimationStateStopped", CClipObject::AnimationStateStopped},
                                   {"AnimationTypeOnce", CClipObject::AnimationTypeOnce},
                                   {"AnimationTypeLoop", CClipObject::AnimationTypeLoop},
                                   {"AnimationTypePingPong", CClipObject::AnimationTypePingPong},
                                   {"AnimationDirectionForward", CClipObject::AnimationDirectionForward},
                                   {"AnimationDirectionBackward", CClipObject::AnimationDirectionBackward}};
// Separate bits, so 1 | 2 = 3 carries both flips in one value. These are plain numbers, not taken
// from an enum, and the binding of CClip holds the same pair: a change has to be made in both
// places.
constexpr IntConstant kFlips[] = {{"FlipHorizontal", 1}, {"FlipVertical", 2}};

// Returns nothing to the script, whatever the member itself returns. The typed parameter means the
// script's value has to convert to AnimationTypes before the member is called.
void SetAnimationType(CClipObject& o, CClipObject::AnimationTypes type) { o.SetAnimationType(type); }

// Works like SetAnimationType: the enum is forwarded and no result reaches the script.
void SetAnimationDirection(CClipObject& o, CClipObject::AnimationDirections direction)
{
    o.SetAnimationDirection(direction);
}

} // namespace

void DeclareClipObject(NamespaceDeclaration& scope)
{
    ClassDeclaration<CClipObject> cls("CClipObject");
    // The setters for position, polygon and angle are wrapped in InPixelRange, so their arguments
    // pass its check before the member runs; the other setters, such as SetTime, are bound bare. A
    // new setter that takes coordinates belongs in the first group. Pointers to virtual members
    // still dispatch on the real object, so a derived kind needs no row of its own for an
    // operation it overrides.
    cls.Method("Play", &CClipObject::Play)
        .Method("Pause", &CClipObject::Pause)
        .Method("Stop", &CClipObject::Stop)
        .Constants(kStates)
        .Function("SetAnimationType", &SetAnimationType)
        .Method("GetAnimationState", &CClipObject::GetAnimationState)
        .Function("SetAnimationDirection", &SetAnimationDirection)
        .Method("GetAnimationDirection", &CClipObject::GetAnimationDirection)
        .Method("SetTime", &CClipObject::SetTime)
        .Method("GetTime", &CClipObject::GetTime)
        .Method("GetPeriodTime", &CClipObject::GetPeriodTime)
        .Method("GetSound", &CClipObject::GetSound)
        .Constants(kFlips)
        .Method("Reload", &CClipObject::Reload)
        .Method("Load", &CClipObject::Load)
        .Method("Draw", &CClipObject::Draw)
        .Method("Update", &CClipObject::Update)
        .Method("GetId", &CClipObject::GetId)
        .Method("SetPos", kxbind::i::InPixelRange(&CClipObject::SetPos))
        .Method("GetPos", &CClipObject::GetPos)
        .Method("GetPoly", &CClipObject::GetPoly)
        .Method("SetPoly", kxbind::i::InPixelRange(&CClipObject::SetPoly))
        .Method("ResetPoly", &CClipObject::ResetPoly)
        .Method("SetAngle", kxbind::i::InPixelRange(&CClipObject::SetAngle))
        .Method("GetAngle", &CClipObject::GetAngle)
        .Method("SetColor", &CClipObject::SetColor)
        .Method("GetColor", &CClipObject::GetColor)
        .Method("SetAdditiveBlend", &CClipObject::SetAdditiveBlend)
        .Method("IsAdditiveBlend", &CClipObject::IsAdditiveBlend)
        .Method("GetFlipFlags", &CClipObject::GetFlipFlags)
        .Method("AddFlipFlags", &CClipObject::AddFlipFlags)
        .Method("RemFlipFlags", &CClipObject::RemFlipFlags)
        .Method("SetFlipFlags", &CClipObject::SetFlipFlags)
        .Method("GetCustomFlags", &CClipObject::GetCustomFlags)
        .Method("AddCustomFlags", &CClipObject::AddCustomFlags)
        .Method("RemCustomFlags", &CClipObject::RemCustomFlags)
        .Method("SetCustomFlags", &CClipObject::SetCustomFlags)
        .Method("GetLocation", &CClipObject::GetLocation)
        .Method("IsContains", &CClipObject::IsContains)
        .Method("SnapToPath", &CClipObject::SnapToPath)
        .Method("IsSnapToPath", &CClipObject::IsSnapToPath)
        .Method("SetPath", &CClipObject::SetPath)
        .Method("GetPath", &CClipObject::GetPath)
        .Method("SetUserFlags", &CClipObject::SetUserFlags)
        .Method("GetUserFlags", &CClipObject::GetUserFlags)
        .Method("SetVisible", &CClipObject::SetVisible)
        .Method("IsVisible", &CClipObject::IsVisible)
        .Method("GetType", &CClipObject::GetType)
        .Method("GetState", &CClipObject::GetState)
        .Method("GetResourceId", &CClipObject::GetResourceId)
        .Method("DisableSounds", &CClipObject::DisableSounds)
        .Method("StopAllSounds", &CClipObject::StopAllSounds);
    // The chained calls above fill cls itself, so it is added only once the last entry is in
    // place.
    scope.AddClass(cls);
}

// The scope passed in is the namespace "CClipObject", not "anim", so the helper is reached as
// kx.misc.anim.CClipObject.LoadPathHelper.
void DeclareLoadPathHelper(NamespaceDeclaration& scope)
{
    // Declared with a name alone: with no constructor, method or constant, the type is known to
    // scripts but offers them nothing to call.
    scope.AddClass(ClassDeclaration<CClipObject::LoadPathHelper>("LoadPathHelper"));
}

} // namespace kx::bindings
