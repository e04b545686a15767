// kx.misc.anim: each class, then the namespace of its class-scoped entries, so that they land in the class
// table (kx.misc.anim.CClip.ReloadClips).

#include "bindings/misc/anim/AnimDeclarers.h"
#include "script/Bind.h"

namespace kxbind::i {

NamespaceDeclaration* DeclareAnimation()
{
    NamespaceDeclaration* anim = kxbind::CHost::CreateNamespaceDeclaration("anim");
    anim->AddClass(DeclareClipObject("CClipObject"));
    NamespaceDeclaration* clipObject = kxbind::CHost::CreateNamespaceDeclaration("CClipObject");
    clipObject->AddClass(DeclareLoadPathHelper("LoadPathHelper"));
    anim->AddNamespace(clipObject);

    anim->AddClass(DeclareImageObject("CImageObject"));
    NamespaceDeclaration* image = kxbind::CHost::CreateNamespaceDeclaration("CImageObject");
    DeclareImageObjectFunctions(*image);
    anim->AddNamespace(image);

    anim->AddClass(DeclareClipViewObject("CClipViewObject"));
    NamespaceDeclaration* view = kxbind::CHost::CreateNamespaceDeclaration("CClipViewObject");
    DeclareClipViewObjectFunctions(*view);
    anim->AddNamespace(view);

    anim->AddClass(DeclareClip("CClip"));
    NamespaceDeclaration* clip = kxbind::CHost::CreateNamespaceDeclaration("CClip");
    DeclareClipFunctions(*clip);
    anim->AddNamespace(clip);
    return anim;
}

} // namespace kxbind::i
