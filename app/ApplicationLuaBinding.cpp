/*
 * Registers a callback with the framework binder that looks up the application singleton on each
 * run, not at connection time.
 */
#include "app/ApplicationLuaBinding.h"

#include "core/Application.h"
#include "script/FrameworkBinder.h"

namespace kx::app {

void ConnectApplicationBinder()
{
    lua::SetApplicationBinder([](lua::CLua& lua) {
        if (core::CApplication* application = core::CApplication::Instance())
            application->OnBindLua(lua);
    });
}

} // namespace kx::app
