/*
 * Drives the quest engine's script threads, scene effects and cursor through their singletons,
 * keeping no state of its own.
 */
#include "app/QuestFrame.h"

#include "quest/Cursor.h"
#include "quest/LuaThreadManager.h"
#include "quest/effects/EffectsList.h"
#include "script/Lua.h"

namespace kx::app {

void StartQuestFrame(lua::CLua* lua)
{
    // Without "ManageThreads" no state is handed over here, yet UpdateQuestFrame still calls the
    // manager every time.
    if (lua && lua->IsLuaValueDefined("ManageThreads"))
        qe::CLuaThreadManager::Instance().SetLua(*lua);
}

void UpdateQuestFrame()
{
    qe::CLuaThreadManager::Instance().ManageThreads();
    qe::CEffectsList::Instance().Update();
}

void DrawQuestFrame(graphics::CRenderer& renderer) { qe::CCursor::Instance()->Draw(&renderer); }

void StopQuestFrame()
{
    qe::CLuaThreadManager::Instance().Clear();
    qe::CEffectsList::Instance().Clear();
    qe::CCursor::Instance()->ClearCursor(true);
}

} // namespace kx::app
