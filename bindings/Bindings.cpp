#include "bindings/Bindings.h"

#include "bindings/core/CoreBinder.h"
#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/gui/GuiBinder.h"
#include "bindings/misc/MiscBinder.h"
#include "bindings/quest/QuestBinder.h"
#include "script/FrameworkBinder.h"

namespace kx::bindings {

void InstallAreaBinders()
{
    lua::SetAreaBinder(lua::BindArea::Core, &lua::BindCore);
    lua::SetAreaBinder(lua::BindArea::Graphics, &lua::BindGraphics);
    lua::SetAreaBinder(lua::BindArea::Misc, &lua::BindMisc);
    lua::SetAreaBinder(lua::BindArea::Gui, &lua::BindGui);
    // The quest tables are declared by each level start, in the level's own state.
    InstallQuestBinder();
}

} // namespace kx::bindings
