#include "game/quest/QuestFrame.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/settings/Settings.h"
#include "core/text/ClosestName.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetManager.h"
#include "gui/Window.h"
#include "quest/Cursor.h"
#include "quest/QuestData.h"
#include "quest/effects/EffectsList.h"
#include "quest/scripts/LevelScripts.h"
#include "quest/scripts/LuaThreadManager.h"
#include "quest/widgets/ObjectsBoxWidget.h"
#include "quest/widgets/QuestWidgets.h"
#include "quest/widgets/SceneWidget.h"
#include "script/bind/ReportText.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

namespace {

struct QuestFrame {
    const kx::core::CSettings* settings = nullptr;
    kx::misc::Vector<int> designSize{1024, 768};
    std::string requested;
    std::string requestedAt; // the script line that asked for it
    // The level plays in its own state, which lives until the next level or the end of the game.
    // A level's script may open the next level: the old state then goes once its own run has ended.
    std::unique_ptr<kx::lua::CLua, kxbind::CHost::Deleter> levelLua;
    qe::CLevelPtrT level;
    // A level's start runs (its quest.StartLevel, its level and scene scripts): a request now comes from it.
    bool starting = false;
    // The request waiting came from a level's start.
    bool requestedFromStart = false;
    // The levels opened one after the other, each from the start of the one before it, the last one open now.
    std::vector<std::string> startChain;
};

QuestFrame& Frame()
{
    static QuestFrame* frame = new QuestFrame();
    return *frame;
}

// A level whose start asks for itself, or for a level that opened it from its own start, would open again at every
// frame, for good: the request is refused, once at each start, with the script line, and the level stays open.
bool RefuseFromStart(const std::string& id, const std::string& where)
{
    const std::vector<std::string>& chain = Frame().startChain;
    const auto asked = std::find(chain.begin(), chain.end(), id);
    if (chain.empty() || asked == chain.end())
        return false;
    const std::string& opening = chain.back();
    std::string cycle;
    for (auto level = asked; level != chain.end(); ++level)
        cycle += (cycle.empty() ? "\"" : " -> \"") + *level + "\"";
    const std::string what = id == opening
                                 ? "asks for itself"
                                 : "asks for level \"" + id + "\", which opened it from its own start (" + cycle + ")";
    KX_LOG("quest", kx::diag::LogWarning,
           "qe.PlayLevel(\"%s\")%s refused: level \"%s\" %s as it opens (quest.StartLevel, or its level or scene "
           "script): it would open again at every frame. Level \"%s\" stays open",
           id.c_str(), where.empty() ? "" : (" at " + where).c_str(), opening.c_str(), what.c_str(), opening.c_str());
    return true;
}

// Asked from inside a script handler: the window that runs it must not go away under it, so the level opens at
// the next update. An id the quest has no level of is refused at once, with the ids it has.
bool RequestLevel(const std::string& id)
{
    if (id.find('\0') != std::string::npos) {
        const std::string where = kxbind::i::CallingLocation();
        KX_LOG("quest", kx::diag::LogWarning,
               "qe.PlayLevel: the level id \"%s\\0...\" holds a zero byte: no level has such an id%s", id.c_str(),
               where.empty() ? "" : (" (called at " + where + ")").c_str());
        return false;
    }
    qe::CQuestData& quest = qe::CQuestData::Instance();
    if (!quest.GetImage())
        quest.Load();
    const std::vector<std::string> ids = quest.GetLevelIds();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        // A game of hundreds of levels would fill a line with them: the first few, and the closest id.
        constexpr size_t shown = 8;
        std::string known;
        for (size_t i = 0; i < ids.size() && i < shown; ++i)
            known += (known.empty() ? "\"" : ", \"") + ids[i] + "\"";
        if (ids.size() > shown)
            known += " and " + std::to_string(ids.size() - shown) + " more";
        const std::string_view closest =
            kx::misc::ClosestName(id, std::vector<std::string_view>(ids.begin(), ids.end()));
        const std::string where = kxbind::i::CallingLocation();
        KX_LOG("quest", kx::diag::LogWarning, "qe.PlayLevel: no level \"%s\" in %s; its levels: %s%s%s%s%s", id.c_str(),
               qe::CQuestData::XmlPath, known.empty() ? "none" : known.c_str(), closest.empty() ? "" : " (closest: \"",
               std::string(closest).c_str(), closest.empty() ? "" : "\")",
               where.empty() ? "" : (" (called at " + where + ")").c_str());
        return false;
    }
    const std::string where = kxbind::i::CallingLocation();
    if (Frame().starting && RefuseFromStart(id, where))
        return false;
    // One request opens a level: a second before it opened (two calls in one click) replaces it, which is said.
    if (!Frame().requested.empty())
        KX_LOG("quest", kx::diag::LogWarning,
               "qe.PlayLevel(\"%s\")%s: level \"%s\" was asked for already%s and has not "
               "opened yet: %s",
               id.c_str(), where.empty() ? "" : (" at " + where).c_str(), Frame().requested.c_str(),
               Frame().requestedAt.empty() ? "" : (" (at " + Frame().requestedAt + ")").c_str(),
               Frame().requested == id ? "it opens once" : ("\"" + id + "\" opens instead of it").c_str());
    Frame().requested = id;
    Frame().requestedAt = where;
    Frame().requestedFromStart = Frame().starting;
    return true;
}

// The level holds its scenes last first (each read is put in front): the document's first main scene is the last
// one here, and a level that flags none opens with the document's first scene, as the quest's page says.
qe::CScene* MainScene(const qe::CLevel& level)
{
    const auto& scenes = level.GetScenes();
    for (auto s = scenes.rbegin(); s != scenes.rend(); ++s)
        if ((*s)->ReadFlag(qe::CScene::FlagMainScene))
            return s->get();
    return scenes.empty() ? nullptr : scenes.back().get();
}

void OpenLevel(const std::string& id, bool fromStart)
{
    QuestFrame& f = Frame();
    kx::gui::CWidgetManager& manager = kx::gui::CWidgetManager::Instance();
    // A main window set in this frame is the one the level goes into: the current one is on its way out (the loading
    // window, when the scripts' Run asks for a level as the start screen takes its place), and a level opened in it
    // would go with it.
    const kx::gui::CWidgetManager::WindowPtr main =
        manager.GetPendingWindow() ? manager.GetPendingWindow() : manager.GetMainWindow();
    // A game without saves does not load its quest at start-up; a level it asks for still needs it.
    if (!qe::CQuestData::Instance().GetImage())
        qe::CQuestData::Instance().Load();
    qe::CLevelPtrT level = qe::CQuestData::Instance().CreateLevel(id.c_str());
    qe::CScene* scene = level ? MainScene(*level) : nullptr;
    const kx::core::CSettingsGroup& group =
        f.settings->GetChild("GUI").GetChildByAttribute("window", "id", std::string(LevelWindowId));
    if (!scene || !main || &group == &kx::core::CSettingsGroup::Empty()) {
        KX_LOG("quest", kx::diag::LogError, "level \"%s\" not opened: %s", id.c_str(),
               !scene  ? "no such level with a scene"
               : !main ? "no main window"
                       : "no window \"quest_window\"");
        return;
    }
    // The new level's state exists before its window loads: a window that names it (lua="qe_level") runs its
    // handlers there, not in the old level's state, which goes once the old window no longer shows.
    std::unique_ptr<kx::lua::CLua, kxbind::CHost::Deleter> lua(new kx::lua::CLua(qe::LevelLuaName, false));
    lua->TakeId();
    kx::lua::BindKX(*lua);
    boost::intrusive_ptr<kx::gui::CWindow> window(new kx::gui::CWindow());
    window->Load(group, f.settings->GetChild("GUITemplates"));
    auto* sceneWidget = dynamic_cast<qe::CSceneWidget*>(window->GetWidget("scene", true).get());
    auto* strip = dynamic_cast<qe::CObjectsBoxWidget*>(window->GetWidget("inventory", true).get());
    const auto refuse = [&](const std::string& why) {
        KX_LOG("quest", kx::diag::LogError, "level \"%s\" not opened: %s", id.c_str(), why.c_str());
        lua.reset();
        if (f.levelLua)
            f.levelLua->TakeId();
    };
    if (!sceneWidget || !strip) {
        // Play would do nothing at all: the box says why (once a run, however often Play is pressed), as it does for
        // a level script that is missing.
        const int line = kx::core::CSettings::LineOf(group);
        const std::string why =
            "properties/gui.xml" + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ": " +
            (!sceneWidget && !strip ? "window \"quest_window\" lacks the widgets \"scene\" and \"inventory\""
             : !sceneWidget         ? "window \"quest_window\" lacks the widget \"scene\" (a scene_widget)"
                                    : "window \"quest_window\" lacks the widget \"inventory\" (an objects_box_widget)");
        refuse(why);
        kx::diag::ShowErrorOnce("Error", ("Level \"" + id + "\" cannot open: " + why + ".").c_str());
        return;
    }
    // A script that does not load leaves the level without its rules: the game stays where it was, with the one
    // box of the script's error.
    if (!qe::LoadLevelScript(*lua, "")) {
        refuse(std::string(qe::QuestScriptPath) + " did not load (the error above); the game stays where it was");
        return;
    }
    sceneWidget->SetScene(scene);
    strip->SetObjectsBox(new qe::CObjectsBox());
    window->UpdateLayout();
    window->SetSize(float(f.designSize.X), float(f.designSize.Y));

    qe::CLuaThreadManager::Instance().Clear();
    main->RemoveChildWindow();
    main->AddChildWindow(window);
    f.level = level;
    const auto old = std::exchange(f.levelLua, std::move(lua));
    qe::CLuaThreadManager::Instance().SetLua(*f.levelLua);
    if (!fromStart)
        f.startChain.clear();
    f.startChain.push_back(id);
    f.starting = true;
    qe::BeginLevel(*f.levelLua, window.get(), level.get(), id, f.settings, u"", u"", false);
    level->RunLevelScript();
    scene->RunSceneScript();
    f.starting = false;
    KX_LOG("quest", kx::diag::LogInfo, "level \"%s\" opened with scene \"%s\" (%u objects)", id.c_str(),
           scene->GetId().c_str(), scene->EnumObjects());
}

} // namespace

void InitQuestFrame(const kx::core::CSettings& settings, const kx::misc::Vector<int>& designSize, kx::lua::CLua*)
{
    Frame().settings = &settings;
    Frame().designSize = designSize;
    qe::RegisterQuestWidgets();
    qe::SetLevelLauncher(&RequestLevel);
}

void StartQuestFrame(kx::lua::CLua* lua)
{
    if (lua && lua->IsLuaValueDefined("ManageThreads"))
        qe::CLuaThreadManager::Instance().SetLua(*lua);
}

void UpdateQuestFrame()
{
    if (!Frame().requested.empty() && Frame().settings) {
        const std::string id = std::move(Frame().requested);
        Frame().requested.clear();
        OpenLevel(id, std::exchange(Frame().requestedFromStart, false));
    }
    qe::CLuaThreadManager::Instance().ManageThreads();
    qe::CEffectsList::Instance().Update();
}

void DrawQuestFrame(kx::graphics::CRenderer& renderer) { qe::CCursor::Instance()->Draw(&renderer); }

void CloseQuestFrame()
{
    // Once for the level's state (qe::TakeClose), however the game ends and whatever its close does.
    if (Frame().levelLua)
        qe::CloseOnce(Frame().levelLua.get());
}

void StopQuestFrame()
{
    CloseQuestFrame();
    qe::CLuaThreadManager::Instance().Clear();
    qe::CEffectsList::Instance().Clear();
    qe::CCursor::Instance()->ClearCursor(true);
    Frame().level.reset();
    Frame().levelLua.reset();
    qe::SetLevelLauncher(nullptr);
}

} // namespace game
