#pragma once
// kx.replay: the input recorder and player (engine singletons, reached through g_Record and g_Playback).

namespace kxbind::i {
class NamespaceDeclaration;
}

namespace kx::lua {
class CLua;
// The replay area of the framework binder.
void BindReplay(CLua& lua);
} // namespace kx::lua

namespace kx::bindings {
void DeclareRecord(kxbind::i::NamespaceDeclaration& scope);
void DeclarePlayback(kxbind::i::NamespaceDeclaration& scope);
} // namespace kx::bindings
