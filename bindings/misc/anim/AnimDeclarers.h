#pragma once
// The declarers of kx.misc.anim: the clip object family and the clip instance.

namespace kxbind::i {

class GenericClass;
class NamespaceDeclaration;

GenericClass* DeclareClipObject(const char* name);
GenericClass* DeclareLoadPathHelper(const char* name);
GenericClass* DeclareImageObject(const char* name);
GenericClass* DeclareClipViewObject(const char* name);
GenericClass* DeclareClip(const char* name);
// The class-scoped functions: GetClassType of the two object kinds and CClip.ReloadClips.
void DeclareImageObjectFunctions(NamespaceDeclaration& scope);
void DeclareClipViewObjectFunctions(NamespaceDeclaration& scope);
void DeclareClipFunctions(NamespaceDeclaration& scope);

// The namespace "anim", merged first into kx.misc.
NamespaceDeclaration* DeclareAnimation();

} // namespace kxbind::i
