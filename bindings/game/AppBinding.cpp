// "CApp" in "game": the replay states as constants, and the state and replay file of the application. No
// function of the game API hands out the application itself.
#include "bindings/game/GameDeclarers.h"
#include "game/App.h"

namespace kx::bindings {

namespace {
constexpr kxbind::i::IntConstant kStates[] = {
    {"StateNormal", game::CApp::StateNormal},
    {"StateRecord", game::CApp::StateRecord},
    {"StatePlayback", game::CApp::StatePlayback},
};
} // namespace

void DeclareApp(NamespaceDeclaration& game)
{
    kxbind::i::ClassDeclaration<game::CApp> app("CApp");
    app.Constants(kStates)
        .Method("GetState", &game::CApp::GetState)
        .Method("GetStateLevel", &game::CApp::GetStateLevel);
    game.AddClass(app);
}

} // namespace kx::bindings
