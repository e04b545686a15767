// kx.misc.anim.CClipViewObject: a clip object showing another declared clip.

#include "anim/ClipViewObject.h"
#include "bindings/misc/anim/AnimBinder.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;

namespace {

using kx::misc::anim::CClipViewObject;
using kx::misc::anim::ClipId;

// Gives scripts a clip object that shows another clip, picked by ClipId either at construction or
// later through SetClip. Only the choice of clip is registered here; playback and placement come
// from the CClipObject base.
void SetClip(CClipViewObject& o, const ClipId& id) { o.SetClip(id); }

} // namespace

void DeclareClipViewObject(NamespaceDeclaration& scope)
{
    ClassDeclaration<CClipViewObject> cls("CClipViewObject");
    cls.Base<kx::misc::anim::CClipObject>()
        .Ctor<>()
        .Ctor<const ClipId&>()
        .Function("SetClip", &SetClip)
        .Method("GetClipId", &CClipViewObject::GetClipId);
    scope.AddClass(cls);
}

// The scope is the namespace named after the class, which puts GetClassType in the class table and
// not directly in anim.
void DeclareClipViewObjectFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("GetClassType", &CClipViewObject::GetClassType));
}

} // namespace kx::bindings
