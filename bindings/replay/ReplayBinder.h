#pragma once
// kx.replay: the input recorder and player (engine singletons, reached through g_Record and g_Playback).

#include "bindings/Declarer.h"

namespace kx::bindings {
// The replay area of the framework binder.
void BindReplay(lua::CLua& lua);
void DeclareRecord(NamespaceDeclaration& scope);
void DeclarePlayback(NamespaceDeclaration& scope);
} // namespace kx::bindings
