// kx.misc.anim.CImageObject: a clip object showing one image; scripts may make their own.

#include "anim/ImageObject.h"
#include "bindings/misc/anim/AnimBinder.h"
#include "script/bind/Bind.h"
#include "script/bind/TextArgs.h"

namespace kx::bindings {

using kxbind::i::ClassDeclaration;
using kxbind::i::DeclareFunction;

namespace {

using kx::misc::anim::CImageObject;

// Gives scripts a clip object that shows one image, named by id at construction or later through
// SetImage. Only the image entries are registered here, on top of those of the CClipObject base.
void SetImage(CImageObject& o, kxbind::i::Text<char> id) { o.SetImage(id.data); }

} // namespace

void DeclareImageObject(NamespaceDeclaration& scope)
{
    ClassDeclaration<CImageObject> cls("CImageObject");
    cls.Base<kx::misc::anim::CClipObject>()
        .Ctor<>()
        .Ctor<const char*>()
        .Function("SetImage", &SetImage)
        .Method("GetImageId", &CImageObject::GetImageId);
    scope.AddClass(cls);
}

// Expects the namespace "CImageObject" as its scope; given anim, GetClassType would land beside
// the classes instead.
void DeclareImageObjectFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("GetClassType", &CImageObject::GetClassType));
}

} // namespace kx::bindings
