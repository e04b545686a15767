#include "quest/scripts/LevelScripts.h"

#include "core/diag/Logger.h"
#include "core/files/ContentFile.h"
#include "core/settings/Settings.h"
#include "gui/Window.h"
#include "quest/Cursor.h"
#include "quest/Level.h"
#include "quest/QuestData.h"
#include "quest/Scene.h"
#include "quest/objects/Area.h"
#include "quest/objects/SceneGroup.h"
#include "quest/scripts/LuaThreadManager.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "script/lua/ScriptFileLoaders.h"
#include "script/lua/ScriptFiles.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <lua.hpp>

namespace qe {

namespace {
ApiRegistrar g_registrar = nullptr;
LevelLauncher g_launcher = nullptr;
// The level whose entry points are checked, and the required ones a call of it found missing (each said once).
std::string g_levelId;
std::vector<std::string> g_saidMissing;

// An object's (or group's, or area's) script as the reports name it.
std::string DescribeObjectScript(const CBaseSceneObject& thing, int index)
{
    const char* kind = thing.GetType() == CBaseSceneObject::GroupType ? "group"
                       : dynamic_cast<const CArea*>(&thing)           ? "area"
                                                                      : "object";
    const CScene* scene = thing.GetParentScene();
    const CLevel* level = scene ? scene->GetParentLevel() : nullptr;
    return DescribeQuestScript(CQuestData::XmlPath, kind, thing.GetId().view(), level ? level->GetId().view() : "?",
                               scene ? scene->GetId().view() : "?", "s" + std::to_string(index + 1));
}

const EntryPoint* FindEntryPoint(std::string_view name)
{
    for (const EntryPoint& e : LevelEntryPoints)
        if (name == e.name)
            return &e;
    return nullptr;
}
} // namespace

void CheckEntryPoints(kx::lua::CLua& lua, const std::string& levelId)
{
    g_levelId = levelId;
    g_saidMissing.clear();
    std::string required;
    for (const EntryPoint& e : LevelEntryPoints)
        if (e.required && !lua.IsLuaValueDefined(e.name)) {
            required += std::string(required.empty() ? "" : ", ") + e.name;
            g_saidMissing.emplace_back(e.name); // listed here: not said again at the first call
        }
    if (!required.empty())
        KX_LOG("quest", kx::diag::LogWarning,
               "level \"%s\": %s does not define the entry points the engine calls: %s (they are called as soon as "
               "they are defined)",
               levelId.c_str(), QuestScriptPath, required.c_str());
}

bool IsEntryPointMissing(kx::lua::CLua& lua, const char* name)
{
    if (lua.IsLuaValueDefined(name))
        return false;
    const EntryPoint* entry = FindEntryPoint(name);
    if (entry && entry->required &&
        std::find(g_saidMissing.begin(), g_saidMissing.end(), name) == g_saidMissing.end()) {
        g_saidMissing.emplace_back(name);
        KX_LOG("quest", kx::diag::LogWarning, "level \"%s\": %s is not defined in %s: the engine's call is skipped",
               g_levelId.c_str(), name, QuestScriptPath);
    }
    return true;
}

void SetApiRegistrar(ApiRegistrar registrar) { g_registrar = registrar; }

void PublishApi(kx::lua::CLua& lua)
{
    if (g_registrar)
        g_registrar(lua);
}

void SetLevelLauncher(LevelLauncher launcher) { g_launcher = launcher; }

bool RequestLevel(const std::string& id)
{
    if (g_launcher)
        return g_launcher(id);
    KX_LOG("quest", kx::diag::LogWarning, "no game to open level \"%s\"", id.c_str());
    return false;
}

kx::lua::CLua* GetLevelLua()
{
    kx::lua::CLua* lua = kx::lua::CLua::GetLua(LevelLuaName);
    if (!lua)
        KX_LOG("quest", kx::diag::LogWarning, "no Lua state \"%s\": level script not run", LevelLuaName);
    return lua;
}

bool LoadLevelScript(kx::lua::CLua& lua, const std::string& initScript)
{
    PublishApi(lua);
    lua.Run("__g_InitScript = function () " + initScript + " end");
    // LoadScript passes over a file it cannot read without a word; the level's rules are all in this one, so its
    // absence gets the box an error in it would.
    if (std::string bytes; !kx::lua::CScriptFiles::Read(QuestScriptPath, bytes)) {
        const std::string what = kx::core::CContentFile::NotAFile(QuestScriptPath);
        if (what.empty())
            lua.Error("%s is missing: the level's rules cannot be read", QuestScriptPath);
        else
            lua.Error("%s is %s, not a file: the level's rules cannot be read", QuestScriptPath, what.c_str());
        return false;
    }
    return lua.LoadScript(QuestScriptPath);
}

int BeginLevel(kx::lua::CLua& lua, kx::gui::CWindow* window, CLevel* level, const std::string& id,
               const kx::core::CSettings* settings, const std::u16string& text1, const std::u16string& text2, bool flag)
{
    CheckEntryPoints(lua, id);
    const int started = IsEntryPointMissing(lua, "quest.StartLevel")
                            ? 0
                            : kxbind::CallLuaFunction<int>(lua, "quest.StartLevel", window, level, id.c_str(), settings,
                                                           text1.c_str(), text2.c_str(), flag);
    // What of the quest file cannot be shown, as the level's start left it: each image once, with its objects.
    if (level)
        level->ReportMissingImages();
    return started;
}

int StartLevel(kx::lua::CLua* lua, kx::gui::CWindow* window, CLevel* level, const std::string& id,
               const kx::core::CSettings* settings, const std::string& initScript, const std::u16string& text1,
               const std::u16string& text2, bool flag)
{
    if (!lua) {
        KX_LOG("quest", kx::diag::LogWarning, "StartLevel without a Lua state");
        return 0;
    }
    if (!LoadLevelScript(*lua, initScript)) {
        KX_LOG("quest", kx::diag::LogError, "level \"%s\" not started: %s did not load", id.c_str(), QuestScriptPath);
        return 0;
    }
    return BeginLevel(*lua, window, level, id, settings, text1, text2, flag);
}

bool TakeClose(kx::lua::CLua& lua)
{
    // By serial: a state made later at a freed one's address is another state, with a close of its own. The states
    // that have gone leave the list.
    using Closed = std::pair<const kx::lua::CLua*, kx::misc::LiveSerial>;
    static std::vector<Closed> closed;
    std::erase_if(closed, [](const Closed& entry) { return kx::misc::LiveSerialOf(entry.first) != entry.second; });
    const Closed entry{&lua, kx::misc::LiveSerialOf(&lua)};
    if (std::find(closed.begin(), closed.end(), entry) != closed.end())
        return false;
    closed.push_back(entry);
    return true;
}

bool CloseOnce(kx::lua::CLua* lua) { return lua && TakeClose(*lua) && OnClose(lua); }

bool OnClose(kx::lua::CLua* lua)
{
    return lua && !IsEntryPointMissing(*lua, "quest.OnClose") && kxbind::CallLuaFunction<bool>(*lua, "quest.OnClose");
}

std::string DescribeQuestThing(std::string_view kind, std::string_view id, std::string_view level,
                               std::string_view scene)
{
    std::string text = std::string(kind) + " \"" + std::string(id) + "\"";
    if (!level.empty())
        text += " (level \"" + std::string(level) + "\"" +
                (scene.empty() ? "" : ", scene \"" + std::string(scene) + "\"") + ")";
    return text;
}

std::string DescribeQuestScript(std::string_view file, std::string_view kind, std::string_view id,
                                std::string_view level, std::string_view scene, std::string_view attribute)
{
    return std::string(file) + ": " + DescribeQuestThing(kind, id, level, scene) + ": " + std::string(attribute);
}

std::string CompileErrorOf(lua_State* L, const std::string& text)
{
    if (!L)
        return {};
    // A chunk of its own name: Lua's report then starts with ":N:", the script's own line.
    if (kx::lua::LoadTextBuffer(L, text.data(), text.size(), "=") == 0) {
        lua_pop(L, 1);
        return {};
    }
    std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "does not compile";
    lua_pop(L, 1);
    return error.compare(0, 1, ":") == 0 ? "line " + error.substr(1) : error;
}

bool DefineWrapped(kx::lua::CLua& lua, const std::string& text, const std::string& wrapped,
                   const std::string& description)
{
    // The text alone fails to compile again, under the description: its one report, and nothing runs.
    if (!CompileErrorOf(lua.GetLuaState(), text).empty()) {
        lua.RunDescribed(text, description);
        return false;
    }
    return lua.RunDescribed(wrapped, description);
}

// The generated functions begin on the script's first line, so that the lines their reports give are the script's
// own (what follows the script starts on a line of its own: the script may end in a comment).
void RunLevelChunk(const char* name, const std::string& body, const std::string& description)
{
    if (body.empty())
        return;
    kx::lua::CLua* lua = GetLevelLua();
    if (!lua)
        return;
    // A body that does not compile must not leave the previous level's function to be called in its place.
    if (DefineWrapped(*lua, body, std::string("function ") + name + "() " + body + "\nend", description))
        kxbind::CallLuaFunction<void>(*lua, name);
}

void RunSceneChunk(CScene& scene)
{
    const std::string script = scene.GetScript();
    if (script.empty())
        return;
    kx::lua::CLua* lua = GetLevelLua();
    if (!lua)
        return;
    const CLevel* level = scene.GetParentLevel();
    const std::string description = DescribeQuestScript(CQuestData::XmlPath, "scene", scene.GetId().view(),
                                                        level ? level->GetId().view() : "?", {}, "script");
    if (DefineWrapped(*lua, script, "function quest.on_show_scene(_current_scene) " + script + "\nend", description))
        kxbind::CallLuaFunction<void>(*lua, "quest.on_show_scene", &scene);
}

bool RunObjectScript(CBaseSceneObject* object, int index, bool click, bool always)
{
    kx::lua::CLua* threads = CLuaThreadManager::Instance().GetLua();
    if (!object || !threads) {
        if (object)
            KX_LOG("quest", kx::diag::LogWarning, "no script thread state: object script not run");
        return true;
    }
    CSceneGroup* group = object->GetParentGroup();
    if (group && group->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable))
        return true;
    CBaseSceneObject* subject = object;
    std::string text = object->GetLuaScript(index);
    if (text.empty() && group) {
        text = group->GetLuaScript(index);
        subject = group;
    }
    if (text.empty() && !always)
        return true;
    const char* function = "empty_script_function";
    bool compiled = true;
    if (!text.empty()) {
        std::string chunk = "function __object_script(self) ";
        if (click)
            chunk += "pre_click_event() ";
        chunk += text;
        if (always)
            chunk += "\nwrone_item_click()";
        if (click)
            chunk += "\npost_click_event()";
        chunk += "\nend";
        // A script that does not compile would leave the previous object's script under the name: the click's
        // bookkeeping then completes through the empty function, and nothing else starts. Its report is the
        // click's outcome, as a run-time error's is: the click is not a miss.
        kx::lua::CLua* level = GetLevelLua();
        compiled = level && DefineWrapped(*level, text, chunk, DescribeObjectScript(*subject, index));
        if (compiled)
            function = "__object_script";
        else if (!always)
            return true;
    }
    // Kept alive while the scripts run: the thread they start may remove it from its scene.
    const CBaseSceneObjectPtrT keep(subject);
    if (click && !IsEntryPointMissing(*threads, "quest.SetScriptObject"))
        kxbind::CallLuaFunction<void>(*threads, "quest.SetScriptObject", subject);
    if (IsEntryPointMissing(*threads, "CreateScript"))
        return compiled;
    return kxbind::RunLuaFunction(*threads, "CreateScript", DescribeObjectScript(*subject, index), function, subject) &&
           compiled;
}

void RunHoverScript(CBaseSceneObject* object, int index)
{
    kx::lua::CLua* lua = kx::lua::CLua::GetLua(LevelLuaName);
    if (lua && !IsEntryPointMissing(*lua, "IsClikThread") && kxbind::CallLuaFunction<bool>(*lua, "IsClikThread"))
        return;
    RunObjectScript(object, index, false, false);
}

} // namespace qe
