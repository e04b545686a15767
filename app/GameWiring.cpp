#include "app/GameWiring.h"

#include "bindings/Bindings.h"
#include "core/Application.h"
#include "script/FrameworkBinder.h"

namespace kx::app {

void InstallGameBindings()
{
    bindings::InstallAreaBinders();
    lua::SetApplicationBinder([](lua::CLua& lua) {
        if (core::CApplication* application = core::CApplication::Instance()) {
            bindings::BindGameTables(lua);
            application->OnBindLua(lua);
        }
    });
}

} // namespace kx::app
