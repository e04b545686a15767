// kx.misc.anim: each class, then the namespace of its class-scoped entries, so that they land in the class
// table (kx.misc.anim.CClip.ReloadClips).

#include "bindings/misc/anim/AnimBinder.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

// Builds the "anim" namespace from the declarers of the single classes and adds it to the caller's
// scope as the last step. Where a class has entries of its own scope, a namespace with exactly the
// class's name is filled and added right after the class.
void DeclareAnimation(NamespaceDeclaration& scope)
{
    NamespaceDeclaration* anim = kxbind::CHost::CreateNamespaceDeclaration("anim");
    // The image, view and text objects name CClipObject as their Base, so it is declared ahead of
    // them.
    DeclareClipObject(*anim);
    NamespaceDeclaration* clipObject = kxbind::CHost::CreateNamespaceDeclaration("CClipObject");
    DeclareLoadPathHelper(*clipObject);
    anim->AddNamespace(clipObject);

    DeclareImageObject(*anim);
    NamespaceDeclaration* image = kxbind::CHost::CreateNamespaceDeclaration("CImageObject");
    DeclareImageObjectFunctions(*image);
    anim->AddNamespace(image);

    DeclareClipViewObject(*anim);
    NamespaceDeclaration* view = kxbind::CHost::CreateNamespaceDeclaration("CClipViewObject");
    DeclareClipViewObjectFunctions(*view);
    anim->AddNamespace(view);

    // Has no class-scoped entries, hence no namespace of its own name.
    DeclareTextObject(*anim);

    DeclareClip(*anim);
    NamespaceDeclaration* clip = kxbind::CHost::CreateNamespaceDeclaration("CClip");
    DeclareClipFunctions(*clip);
    anim->AddNamespace(clip);
    scope.AddNamespace(anim);
}

} // namespace kx::bindings
