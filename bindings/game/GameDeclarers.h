#pragma once
// The declarers of the "game" table, one per bound class or group of functions, and the "g_<Name>" tables whose
// "Instance" hands scripts the game layer's process-wide objects (never owned by Lua).

#include "bindings/Declarer.h"
#include "script/Bind.h"

namespace kx::bindings {

// Each adds what it declares to the table given (the functions' text and clip helpers to its "misc").

// On every state that has the game API.
void DeclareTrackManager(NamespaceDeclaration& scope);
void DeclareApp(NamespaceDeclaration& scope);
void DeclareGameQuest(NamespaceDeclaration& scope);
void DeclareProfileAchievementsStats(NamespaceDeclaration& scope);
void DeclareProfile(NamespaceDeclaration& scope);
void DeclareProfileManager(NamespaceDeclaration& scope);
void DeclareCommonFunctions(NamespaceDeclaration& scope);

// On the main state only.
void DeclareGameOptions(NamespaceDeclaration& scope);
void DeclareRecordTable(NamespaceDeclaration& scope);
void DeclareMainFunctions(NamespaceDeclaration& scope);

// On the states that __QEBindGame serves.
void DeclareDificultyConstants(NamespaceDeclaration& scope);
void DeclareBackgroundSounds(NamespaceDeclaration& scope);
void DeclareStateFunctions(NamespaceDeclaration& scope);

template <class T>
T& SingletonOf()
{
    return T::Instance();
}

// The table "g_<Name>" holding "Instance".
template <class T>
void DeclareInstanceTable(NamespaceDeclaration& scope, const char* name)
{
    NamespaceDeclaration* holder = kxbind::CHost::CreateNamespaceDeclaration(name);
    holder->AddFunction(kxbind::i::DeclareFunction("Instance", &SingletonOf<T>));
    scope.AddNamespace(holder);
}

} // namespace kx::bindings
