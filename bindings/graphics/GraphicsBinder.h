#pragma once
// The graphics area's script interface, published as kx.graphics, and the declarers of its classes (one
// translation unit each).

namespace kx::lua {
class CLua;
}
namespace kxbind::i {
class GenericClass;
}

namespace kx::bindings {

// Plugged into the framework binder as the graphics area.
void BindGraphics(lua::CLua& lua);

kxbind::i::GenericClass* DeclareRenderer();
kxbind::i::GenericClass* DeclareOpaqueVideo();
kxbind::i::GenericClass* DeclareTranslucentVideo();
kxbind::i::GenericClass* DeclareVideoPlayer();
kxbind::i::GenericClass* DeclareFlash();

} // namespace kx::bindings
