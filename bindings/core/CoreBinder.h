#pragma once
// The framework core area of the framework binder: the table "kx.core" with the platform constants, the
// application, its managers, the settings tree, the time manager and its timers, and two globals. Each class has a
// declarer of its own (one translation unit each), which BindCore calls in the order scripts list them.

#include "bindings/Declarer.h"

namespace kx::bindings {

// The platforms scripts can tell apart; this build always reports KX_Windows, the one scripts branch on.
enum KX_Platform { KX_Unknown = 0, KX_Windows = 1, KX_MacOSX = 2, KX_iPhone = 3 };

void BindCore(lua::CLua& lua);

// From now on every run of the framework binder ends with the application singleton's OnBindLua (nothing
// when no application exists at that moment).
void ConnectApplicationBinder();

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
