#pragma once
// The graphics area's script interface, published as kx.graphics, and the declarers of its classes (one
// translation unit each).

#include "bindings/Declarer.h"

namespace kx::bindings {
// The graphics area of the framework binder.
void BindGraphics(lua::CLua& lua);

void DeclareColor(NamespaceDeclaration& scope);
void DeclareFont(NamespaceDeclaration& scope);
void DeclareRenderer(NamespaceDeclaration& scope);
// The namespace "CRenderer" that lands inside the renderer's class table: the resolution list and its iterators.
void DeclareResolutionList(NamespaceDeclaration& scope);
void DeclareResolution(NamespaceDeclaration& scope);
void DeclareSurface(NamespaceDeclaration& scope);
void DeclareUVRect(NamespaceDeclaration& scope);
void DeclareTexture(NamespaceDeclaration& scope);
void DeclareParticleSystem(NamespaceDeclaration& scope);
void DeclareFlash(NamespaceDeclaration& scope);
void DeclareImage(NamespaceDeclaration& scope);
void DeclareVideoPlayer(NamespaceDeclaration& scope);
void DeclareOpaqueVideo(NamespaceDeclaration& scope);
void DeclareTranslucentVideo(NamespaceDeclaration& scope);

} // namespace kx::bindings
