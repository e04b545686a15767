#pragma once
// The graphics area's script interface, published as kx.graphics, and the declarers of its classes (one
// translation unit each).

namespace kxbind::i {
class NamespaceDeclaration;
} // namespace kxbind::i

namespace kx::lua {
class CLua;
// The graphics area of the framework binder.
void BindGraphics(CLua& lua);
} // namespace kx::lua

namespace kx::bindings {

void DeclareColor(kxbind::i::NamespaceDeclaration& scope);
void DeclareFont(kxbind::i::NamespaceDeclaration& scope);
void DeclareRenderer(kxbind::i::NamespaceDeclaration& scope);
// The namespace "CRenderer" that lands inside the renderer's class table: the resolution list and its iterators.
void DeclareResolutionList(kxbind::i::NamespaceDeclaration& scope);
void DeclareResolution(kxbind::i::NamespaceDeclaration& scope);
void DeclareSurface(kxbind::i::NamespaceDeclaration& scope);
void DeclareUVRect(kxbind::i::NamespaceDeclaration& scope);
void DeclareTexture(kxbind::i::NamespaceDeclaration& scope);
void DeclareParticleSystem(kxbind::i::NamespaceDeclaration& scope);
void DeclareFlash(kxbind::i::NamespaceDeclaration& scope);
void DeclareImage(kxbind::i::NamespaceDeclaration& scope);
void DeclareVideoPlayer(kxbind::i::NamespaceDeclaration& scope);
void DeclareOpaqueVideo(kxbind::i::NamespaceDeclaration& scope);
void DeclareTranslucentVideo(kxbind::i::NamespaceDeclaration& scope);

} // namespace kx::bindings
