#pragma once
// The declarers of the core classes, one translation unit each; each adds its class to the namespace given, and
// BindCore calls them for "kx.core" in the order scripts list them.

#include "bindings/Declarer.h"

namespace kx::bindings {

void DeclareApplication(NamespaceDeclaration& scope);
void DeclareTextureManager(NamespaceDeclaration& scope);
void DeclareFontManager(NamespaceDeclaration& scope);
void DeclareAudioManager(NamespaceDeclaration& scope);
void DeclareSettingsGroup(NamespaceDeclaration& scope);
void DeclareSettingsGroupPtr(NamespaceDeclaration& scope);
void DeclareSettings(NamespaceDeclaration& scope);
void DeclareTimer(NamespaceDeclaration& scope);
void DeclareGroupTimer(NamespaceDeclaration& scope);
void DeclareTimerWrapper(NamespaceDeclaration& scope);
void DeclareGroupTimerWrapper(NamespaceDeclaration& scope);
void DeclareTimeManager(NamespaceDeclaration& scope);

} // namespace kx::bindings
