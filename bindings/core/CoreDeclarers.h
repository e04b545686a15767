#pragma once
// The declarers of the core classes, one translation unit each; BindCore files them under "kx.core" in
// the order scripts list them.

namespace kxbind::i {

class GenericClass;

GenericClass* DeclareApplication(const char* name);
GenericClass* DeclareTextureManager(const char* name);
GenericClass* DeclareFontManager(const char* name);
GenericClass* DeclareAudioManager(const char* name);
GenericClass* DeclareSettingsGroup(const char* name);
GenericClass* DeclareSettingsGroupPtr(const char* name);
GenericClass* DeclareSettings(const char* name);
GenericClass* DeclareTimer(const char* name);
GenericClass* DeclareGroupTimer(const char* name);
GenericClass* DeclareTimerWrapper(const char* name);
GenericClass* DeclareGroupTimerWrapper(const char* name);
GenericClass* DeclareTimeManager(const char* name);

} // namespace kxbind::i
