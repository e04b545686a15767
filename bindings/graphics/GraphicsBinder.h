#pragma once
// The graphics area's script interface, published as kx.graphics, and the declarers of its classes (one
// translation unit each).

namespace kxbind::i {
class GenericClass;
class NamespaceDeclaration;
} // namespace kxbind::i

namespace kx::lua {
class CLua;
// The graphics area of the framework binder.
void BindGraphics(CLua& lua);
} // namespace kx::lua

namespace kx::bindings {

kxbind::i::GenericClass* DeclareColor();
kxbind::i::GenericClass* DeclareFont();
kxbind::i::GenericClass* DeclareRenderer();
// The namespace "CRenderer" that lands inside the renderer's class table: the resolution list and its iterators.
kxbind::i::NamespaceDeclaration* DeclareResolutionList();
kxbind::i::GenericClass* DeclareResolution();
kxbind::i::GenericClass* DeclareSurface();
kxbind::i::GenericClass* DeclareUVRect();
kxbind::i::GenericClass* DeclareTexture();
kxbind::i::GenericClass* DeclareParticleSystem();
kxbind::i::GenericClass* DeclareFlash();
kxbind::i::GenericClass* DeclareImage();
kxbind::i::GenericClass* DeclareVideoPlayer();
kxbind::i::GenericClass* DeclareOpaqueVideo();
kxbind::i::GenericClass* DeclareTranslucentVideo();

} // namespace kx::bindings
