/*
 * Registers the graphics script interface with the framework binder under its Graphics area.
 */
#include "app/AreaBinders.h"

#include "bindings/graphics/GraphicsBinder.h"
#include "script/FrameworkBinder.h"

namespace kx::app {

void ConnectAreaBinders() { lua::SetAreaBinder(lua::BindArea::Graphics, &bindings::BindGraphics); }

} // namespace kx::app
