#pragma once
// The graphics area's script interface, published as kx.graphics, and the declarers of its classes (one
// translation unit each).

namespace kxbind::i {
class GenericClass;
}

namespace kx::lua {
class CLua;
// The graphics area of the framework binder.
void BindGraphics(CLua& lua);
} // namespace kx::lua

namespace kx::bindings {

kxbind::i::GenericClass* DeclareRenderer();
kxbind::i::GenericClass* DeclareOpaqueVideo();
kxbind::i::GenericClass* DeclareTranslucentVideo();
kxbind::i::GenericClass* DeclareVideoPlayer();
kxbind::i::GenericClass* DeclareFlash();

} // namespace kx::bindings
