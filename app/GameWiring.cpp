#include "app/GameWiring.h"

#include "bindings/Bindings.h"
#include "bindings/game/GameBinder.h"
#include "core/Application.h"
#include "game/App.h"
#include "script/lua/FrameworkBinder.h"

namespace kx::app {

void InstallGameBindings()
{
    bindings::InstallAreaBinders();
    lua::SetApplicationBinder([](lua::CLua& lua) {
        if (core::CApplication* application = core::CApplication::Instance()) {
            // The game's main state gets the whole game API and qe; a level's state what __QEBindGame gives, as a
            // main-state script would give it.
            const auto* game = dynamic_cast<const ::game::CApp*>(application);
            if (!game || !game->GetMainLua() || game->GetMainLua() == &lua)
                bindings::BindGameTables(lua);
            else
                bindings::QEBindGame(lua);
            application->OnBindLua(lua);
        }
    });
}

} // namespace kx::app
