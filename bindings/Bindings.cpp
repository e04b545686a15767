/*
 * Connects the framework binder with the functions that publish each area's script tables.
 * InstallAreaBinders registers one function per area and runs none of them itself, so it has to
 * come before the first bind; BindGameTables writes the game's tables directly into the
 * interpreter it is given.
 */
#include "bindings/Bindings.h"

#include "bindings/core/CoreBinder.h"
#include "bindings/diag/DiagBinder.h"
#include "bindings/game/GameBinder.h"
#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/gui/GuiBinder.h"
#include "bindings/lua/LuaBinder.h"
#include "bindings/misc/MiscBinder.h"
#include "bindings/quest/QuestBinder.h"
#include "bindings/replay/ReplayBinder.h"
#include "bindings/sound/SoundBinder.h"
#include "script/lua/FrameworkBinder.h"

namespace kx::bindings {

void InstallAreaBinders()
{
    // Each area constant is paired with its own Bind function, and a new area needs a line here.
    lua::SetAreaBinder(lua::BindArea::Core, &BindCore);
    lua::SetAreaBinder(lua::BindArea::Graphics, &BindGraphics);
    lua::SetAreaBinder(lua::BindArea::Misc, &BindMisc);
    lua::SetAreaBinder(lua::BindArea::Gui, &BindGui);
    lua::SetAreaBinder(lua::BindArea::Lua, &BindLua);
    lua::SetAreaBinder(lua::BindArea::Sound, &BindSound);
    lua::SetAreaBinder(lua::BindArea::Replay, &BindReplay);
    lua::SetAreaBinder(lua::BindArea::Diag, &BindDiag);
    // A level start publishes the quest tables (and the mini-games) in the level's own state.
    InstallQuestBinder();
}

void BindGameTables(lua::CLua& lua)
{
    BindGame(lua);
    BindQuestEngine(lua);
}

} // namespace kx::bindings
