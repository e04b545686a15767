#pragma once
// The Lua side of a running level: the state it plays in ("qe_level"), its start, and the functions the engine
// generates from the level, start and scene scripts of the quest.

#include <string>

namespace kx::core {
class CSettings;
}
namespace kx::gui {
class CWindow;
}
namespace kx::lua {
class CLua;
}

namespace qe {

class CLevel;
class CScene;

// Name of the Lua state in which levels play.
inline constexpr const char* LevelLuaName = "qe_level";
// The script file run at every level start.
inline constexpr const char* QuestScriptPath = "scripts/game_engine/quest.lua";

// What publishes the quest engine's script tables in a state; the script bindings install it.
using ApiRegistrar = void (*)(kx::lua::CLua& lua);
void SetApiRegistrar(ApiRegistrar registrar);
// Publishes the tables through the installed registrar; without one, nothing.
void PublishApi(kx::lua::CLua& lua);

// What opens a level for the player (the game installs it): false when none is installed or it refuses the id.
using LevelLauncher = bool (*)(const std::string& id);
void SetLevelLauncher(LevelLauncher launcher);
bool RequestLevel(const std::string& id);

// The "qe_level" state, or null after one log line.
kx::lua::CLua* GetLevelLua();

int StartLevel(kx::lua::CLua* lua, kx::gui::CWindow* window, CLevel* level, const std::string& id,
               const kx::core::CSettings* settings, const std::string& initScript, const std::u16string& text1,
               const std::u16string& text2, bool flag);
bool OnClose(kx::lua::CLua* lua);

// Defines the named function with the body text and calls it in the level state; nothing for an empty body.
void RunLevelChunk(const char* name, const std::string& body);
void RunSceneChunk(CScene& scene);

} // namespace qe

namespace qe {

class CBaseSceneObject;

// Runs an object's script of that index (or its group's, when its own is empty) as a Lua thread for it: click
// scripts are wrapped in the click events and always start a thread ("empty_script_function" without a text).
void RunObjectScript(CBaseSceneObject* object, int index, bool click, bool always);
// The enter and leave scripts, unless a click's thread is still running.
void RunHoverScript(CBaseSceneObject* object, int index);

} // namespace qe
