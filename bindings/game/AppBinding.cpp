// "CApp" in "game": the replay states as constants, and the state and replay file of the application. No
// function of the game API hands out the application itself: scripts reach it as kx.core.g_Application, cast down
// (__cast) to this class, which its base makes possible when the application truly is the game's.
#include "bindings/game/GameBinder.h"
#include "game/App.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {
constexpr kxbind::i::IntConstant kStates[] = {
    {"StateNormal", game::CApp::StateNormal},
    {"StateRecord", game::CApp::StateRecord},
    {"StatePlayback", game::CApp::StatePlayback},
};
} // namespace

void DeclareApp(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<game::CApp> app("CApp");
    app.Base<kx::core::CApplication>()
        .Constants(kStates)
        .Method("GetState", &game::CApp::GetState)
        .Method("GetStateLevel", &game::CApp::GetStateLevel);
    scope.AddClass(app);
}

} // namespace kx::bindings
