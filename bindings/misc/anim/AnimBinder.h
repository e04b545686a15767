#pragma once
// The animation area's script interface, kx.misc.anim: the clip object family and the clip instance. The area has no
// entry point of its own: BindMisc merges DeclareAnimation's namespace into kx.misc first.

#include "bindings/Declarer.h"

namespace kx::bindings {

void DeclareClipObject(NamespaceDeclaration& scope);
void DeclareLoadPathHelper(NamespaceDeclaration& scope);
void DeclareImageObject(NamespaceDeclaration& scope);
void DeclareClipViewObject(NamespaceDeclaration& scope);
void DeclareTextObject(NamespaceDeclaration& scope);
void DeclareClip(NamespaceDeclaration& scope);
// The class-scoped functions: GetClassType of the two object kinds and CClip.ReloadClips.
void DeclareImageObjectFunctions(NamespaceDeclaration& scope);
void DeclareClipViewObjectFunctions(NamespaceDeclaration& scope);
void DeclareClipFunctions(NamespaceDeclaration& scope);

// The namespace "anim", merged first into kx.misc.
void DeclareAnimation(NamespaceDeclaration& scope);

} // namespace kx::bindings
