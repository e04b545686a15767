#pragma once
// The Lua side of a running level: the state it plays in ("qe_level"), its start, and the functions the engine
// generates from the level, start and scene scripts of the quest.

#include <string>
#include <string_view>

namespace kx::core {
class CSettings;
}
namespace kx::gui {
class CWindow;
}
namespace kx::lua {
class CLua;
}
struct lua_State;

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

// A function the engine calls by name in the level's state; a required one left out breaks the click road.
struct EntryPoint {
    const char* name;
    bool required;
};
// Every one of them, in the order the README's table gives them.
inline constexpr EntryPoint LevelEntryPoints[] = {
    {"quest.StartLevel", true},
    {"ManageThreads", true},
    {"IsClikThread", true},
    {"quest.SetModifyFlag", true},
    {"quest.GetModifyFlag", true},
    {"quest.SetClickPos", true},
    {"quest.SetScriptObject", true},
    {"CreateScript", true},
    {"pre_click_event", true},
    {"post_click_event", true},
    {"wrone_item_click", true},
    {"empty_script_function", true},
    {"quest.right_click", true},
    {"wrong_click", true},
    {"clear_cursor", true},
    {"cursor_lua_widget.AllowChangeCursor", true},
    {"cursor_lua_widget.SetGameCursor", true},
    {"cursor_lua_widget.DropGameCursor", true},
    {"quest.OnClose", false},
    {"quest._OnCloseScene", false},
    {"quest.OnCloseScene", false},
    {"quest.OnLevelChanged", false},
};
// Looks the entry points up in the level's state once its script has run: the required ones it lacks are listed
// in one warning. The calls look them up again each time (a handler may be defined later).
void CheckEntryPoints(kx::lua::CLua& lua, const std::string& levelId);
// Whether the entry point is not defined in the state now. A required one found missing at a call is said once in
// the log for the running level (not at every click); an optional one is skipped without a word.
bool IsEntryPointMissing(kx::lua::CLua& lua, const char* name);

// The level's state before its window shows: the script tables, the start script and the level's script file.
// False when the file does not load (its error is shown): such a level is not opened.
bool LoadLevelScript(kx::lua::CLua& lua, const std::string& initScript);
// quest.StartLevel of a state whose level script ran, after the entry points were listed; then the images and sizes
// of the quest file that cannot be shown are named, as the start left them.
int BeginLevel(kx::lua::CLua& lua, kx::gui::CWindow* window, CLevel* level, const std::string& id,
               const kx::core::CSettings* settings, const std::u16string& text1, const std::u16string& text2,
               bool flag);
// Both steps at once (qe.StartLevel of a script); 0 when the level's script does not load.
int StartLevel(kx::lua::CLua* lua, kx::gui::CWindow* window, CLevel* level, const std::string& id,
               const kx::core::CSettings* settings, const std::string& initScript, const std::u16string& text1,
               const std::u16string& text2, bool flag);
// A state's close ("quest.OnClose": the main state's when the game stops, a level's before its windows go) runs at
// most once in the state's life, whoever asks for it and however often: it is marked as run before it runs, so that
// a Stop() inside it, the close asked for again by another way of ending (a script's Stop, the window's close, a
// signal, a lost display, os.exit) or an error in it never runs it again. True the first time for a state.
bool TakeClose(kx::lua::CLua& lua);
// The level state's close as the engine's ends run it: once (TakeClose); skipped without a word where the state
// defines none.
bool CloseOnce(kx::lua::CLua* lua);
// qe.OnClose(state) of a script: the state's "quest.OnClose" and its answer, each time a script asks (the once of the
// engine's ends is theirs: a script's own call neither takes the engine's close nor is refused after it).
bool OnClose(kx::lua::CLua* lua);

// How reports name a thing of the quest file: "object "cup" (level "room", scene "room")".
std::string DescribeQuestThing(std::string_view kind, std::string_view id, std::string_view level,
                               std::string_view scene);
// How reports name a script of the quest file: "properties/quest.xml: object "cup" (level "room", scene "room"):
// s1". kind is "level", "scene" or the thing's element name ("object", "group", "area"); the level is left out of
// a level's, the scene out of a level's and a scene's.
std::string DescribeQuestScript(std::string_view file, std::string_view kind, std::string_view id,
                                std::string_view level, std::string_view scene, std::string_view attribute);

// A quest script's own text compiled alone, not run: "" when it compiles, else Lua's report with the text's own
// line and tokens ("line 1: ')' expected near '<eof>'"), not those of the function the engine wraps it in.
std::string CompileErrorOf(lua_State* L, const std::string& text);
// Defines what wrapped holds (a function around text) in lua, its reports naming description. A text that does not
// compile alone is reported as its own (the same words as the quest's load said) and nothing is defined.
bool DefineWrapped(kx::lua::CLua& lua, const std::string& text, const std::string& wrapped,
                   const std::string& description);

// Defines the named function with the body text (the level's script attribute, for its reports) and calls it in
// the level state; nothing for an empty body.
void RunLevelChunk(const char* name, const std::string& body, const std::string& description);
void RunSceneChunk(CScene& scene);

} // namespace qe

namespace qe {

class CBaseSceneObject;

// Runs an object's script of that index (or its group's, when its own is empty) as a Lua thread for it: click
// scripts are wrapped in the click events and always start a thread ("empty_script_function" without a text).
// False when the script did not compile or the thread's start raised an error (reported, with the object named):
// the click did not happen.
bool RunObjectScript(CBaseSceneObject* object, int index, bool click, bool always);
// The enter and leave scripts, unless a click's thread is still running.
void RunHoverScript(CBaseSceneObject* object, int index);

} // namespace qe
