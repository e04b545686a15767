// kx.misc.anim.CImageObject: a clip object showing one image; scripts may make their own.

#include "anim/ImageObject.h"
#include "bindings/misc/anim/AnimDeclarers.h"
#include "script/Bind.h"
#include "script/TextArgs.h"

namespace kxbind::i {

namespace {

using kx::misc::anim::CImageObject;

void SetImage(CImageObject& o, kxbind::i::Text<char> id) { o.SetImage(id.data); }

} // namespace

GenericClass* DeclareImageObject(const char* name)
{
    ClassDeclaration<CImageObject> cls(name);
    cls.Base<kx::misc::anim::CClipObject>()
        .Ctor<>()
        .Ctor<const char*>()
        .Function("SetImage", &SetImage)
        .Method("GetImageId", &CImageObject::GetImageId);
    return cls;
}

void DeclareImageObjectFunctions(NamespaceDeclaration& scope)
{
    scope.AddFunction(DeclareFunction("GetClassType", &CImageObject::GetClassType));
}

} // namespace kxbind::i
