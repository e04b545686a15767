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
#include "script/FrameworkBinder.h"

namespace kx::bindings {

void InstallAreaBinders()
{
    lua::SetAreaBinder(lua::BindArea::Core, &lua::BindCore);
    lua::SetAreaBinder(lua::BindArea::Graphics, &lua::BindGraphics);
    lua::SetAreaBinder(lua::BindArea::Misc, &lua::BindMisc);
    lua::SetAreaBinder(lua::BindArea::Gui, &lua::BindGui);
    lua::SetAreaBinder(lua::BindArea::Lua, &lua::BindLua);
    lua::SetAreaBinder(lua::BindArea::Sound, &lua::BindSound);
    lua::SetAreaBinder(lua::BindArea::Replay, &lua::BindReplay);
    lua::SetAreaBinder(lua::BindArea::Diag, &lua::BindDiag);
    // A level start publishes the quest tables (and the mini-games) in the level's own state.
    InstallQuestBinder();
}

void BindGameTables(lua::CLua& lua)
{
    BindGameToLua(lua);
    BindQuestEngineToLua(&lua);
}

} // namespace kx::bindings
