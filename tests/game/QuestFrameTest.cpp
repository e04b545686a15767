// The game's quest frame opening levels and closing the last: a "quest_window" that names the level's state
// (lua="qe_level") runs its handlers in the state of the level it shows, on the first level and on the next;
// the old level's state goes once nothing refers to it; "quest.OnClose" still reads the window and its inventory.

#include "game/quest/QuestFrame.h"
#include "bindings/Bindings.h"
#include "core/diag/MessageBox.h"
#include "core/lifetime/LiveObject.h"
#include "core/settings/Settings.h"
#include "gui/WidgetFactory.h"
#include "gui/WidgetManager.h"
#include "gui/Window.h"
#include "quest/QuestData.h"
#include "quest/scripts/LevelScripts.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "tests/support/core/LogCapture.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string DemoFile(const char* path)
{
    const char* root = std::getenv("KX_SOURCE_DIR");
    std::ifstream in(fs::path(root ? root : ".") / "samples/demo" / path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The level's script: counts the window's updates in the state that runs them, and reads the inventory on close.
const char kQuestScript[] = R"(
quest = {}
function quest.StartLevel(window, level, id) quest.window = window return 1 end
function quest.OnClose()
  local strip = __cast(quest.window.GetWidget('inventory').get(), 'qe.CObjectsBoxWidget')
  closed = 100 + strip.GetObjectsBox().EnumObjects()
  return true
end
Win = {}
function Win.DoUpdate(window) updates = (updates or 0) + 1 end
function Updates() return updates or 0 end
function Closed() return closed or -1 end
)";

const char kGui[] = R"(<?xml version="1.0" encoding="utf-8"?><GUI>
  <window id="quest_window" lua="qe_level" lua_overload_table="Win">
    <scene_widget id="scene" width="640" height="400"/>
    <objects_box_widget id="inventory" width="384" height="64" visible_cells_count="6"/>
  </window></GUI>)";

class QuestFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kx::diag::Supress(true);
        fs::create_directories(m_folder / "scripts/game_engine");
        std::ofstream(m_folder / qe::QuestScriptPath, std::ios::binary) << kQuestScript;
        kx::bindings::InstallAreaBinders();
        kx::gui::RegisterStandardWidgets();
        const std::string quest = DemoFile("properties/quest.xml");
        kx::core::CSettings questXml;
        ASSERT_TRUE(questXml.LoadXmlBuffer(quest.data(), quest.size()));
        ASSERT_TRUE(qe::CQuestData::Instance().SetImage(qe::CQuestData::Build(*questXml.GetFirstChildRef())));
        ASSERT_TRUE(m_settings.LoadXmlBuffer(kGui, sizeof kGui - 1));
        static const char templates[] = R"(<?xml version="1.0" encoding="utf-8"?><GUITemplates/>)";
        ASSERT_TRUE(m_settings.LoadXmlBuffer(templates, sizeof templates - 1));
        kx::gui::CWidgetManager::Instance().SetMainWindow(new kx::gui::CWindow());
        kx::gui::CWidgetManager::Instance().SwitchWindow();
        game::InitQuestFrame(m_settings, {1024, 768}, nullptr);
    }
    void TearDown() override
    {
        game::StopQuestFrame();
        kx::gui::CWidgetManager::Instance().SetMainWindow(nullptr);
    }
    static kx::lua::CLua* OpenGarden()
    {
        qe::RequestLevel("garden");
        game::UpdateQuestFrame();
        return kx::lua::CLua::GetLua(qe::LevelLuaName);
    }
    static int Updates(kx::lua::CLua& lua)
    {
        kx::gui::CWidgetManager::Instance().GetMainWindow()->GetChildWindow()->Update();
        return kxbind::CallLuaFunction<int>(lua, "Updates");
    }

    kx::test::CLogCapture m_log;
    kx::core::CSettings m_settings;
    kx::test::CScratchFolder m_folder{kx::test::CScratchFolder::Enter, "kx_questframe"};
};

TEST_F(QuestFrameTest, TheWindowRunsItsHandlersInTheStateOfTheLevelItShows)
{
    kx::lua::CLua* first = OpenGarden();
    ASSERT_NE(first, nullptr) << m_log.Text();
    ASSERT_NE(kx::gui::CWidgetManager::Instance().GetMainWindow()->GetChildWindow(), nullptr);
    EXPECT_EQ(Updates(*first), 1) << "the first level's window had no state for its handlers";

    kx::lua::CLua* second = OpenGarden();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(kx::misc::CLiveObject::IsLive(first)) << "the old level's state outlived its window";
    EXPECT_EQ(Updates(*second), 1) << "the second level's window ran its handlers in the old state";
}

TEST_F(QuestFrameTest, OnCloseReadsTheInventoryBeforeTheWindowsGoAndRunsOnce)
{
    kx::lua::CLua* level = OpenGarden();
    ASSERT_NE(level, nullptr);
    game::CloseQuestFrame();
    EXPECT_EQ(kxbind::CallLuaFunction<int>(*level, "Closed"), 100);
    ASSERT_TRUE(level->Run("closed = nil"));
    game::CloseQuestFrame();
    EXPECT_EQ(kxbind::CallLuaFunction<int>(*level, "Closed"), -1);
}

// The scripts' Run asks for a level in the frame that sets the start screen to follow the loading window: the level
// goes into the start screen, not into the window on its way out.
TEST_F(QuestFrameTest, ALevelAskedForAsTheMainWindowChangesOpensInTheNewOne)
{
    kx::gui::CWidgetManager& manager = kx::gui::CWidgetManager::Instance();
    const kx::gui::CWidgetManager::WindowPtr leaving = manager.GetMainWindow();
    const kx::gui::CWidgetManager::WindowPtr next(new kx::gui::CWindow());
    manager.SetMainWindow(next);
    ASSERT_NE(OpenGarden(), nullptr) << m_log.Text();
    EXPECT_EQ(leaving->GetChildWindow(), nullptr);
    manager.SwitchWindow();
    ASSERT_EQ(manager.GetMainWindow(), next);
    ASSERT_NE(next->GetChildWindow(), nullptr) << "the level's window went with the window it replaced";
    EXPECT_EQ(next->GetChildWindow()->GetId().view(), "quest_window");
}

// A level keeps its scenes last first: the one it opens with is still the document's first of flag 1, else its first.
TEST_F(QuestFrameTest, TheLevelOpensWithItsFirstMainSceneElseItsFirstScene)
{
    static const char quest[] = R"(<?xml version="1.0" encoding="utf-8"?><Quest>
      <level id="plain"><scene id="a" size="10 10"/><scene id="b" size="10 10"/></level>
      <level id="flagged"><scene id="a" size="10 10"/><scene id="b" flags="1" size="10 10"/>
        <scene id="c" flags="3" size="10 10"/></level></Quest>)";
    kx::core::CSettings questXml;
    ASSERT_TRUE(questXml.LoadXmlBuffer(quest, sizeof quest - 1));
    ASSERT_TRUE(qe::CQuestData::Instance().SetImage(qe::CQuestData::Build(*questXml.GetFirstChildRef())));
    for (const auto& [level, scene] : {std::pair{"plain", "a"}, std::pair{"flagged", "b"}}) {
        ASSERT_TRUE(qe::RequestLevel(level));
        game::UpdateQuestFrame();
        EXPECT_EQ(m_log.Count("level \"" + std::string(level) + "\" opened with scene \"" + scene + "\""), 1)
            << m_log.Text();
    }
}

// An id is the whole Lua string: a zero byte in it is not the end of "garden".
TEST_F(QuestFrameTest, ALevelIdHoldingAZeroByteIsNoOtherLevel)
{
    kx::lua::CLua* level = OpenGarden();
    ASSERT_NE(level, nullptr) << m_log.Text();
    ASSERT_TRUE(level->Run("function Asked() return qe.PlayLevel('garden\\0x') end"));
    EXPECT_FALSE(kxbind::CallLuaFunction<bool>(*level, "Asked"));
    game::UpdateQuestFrame();
    EXPECT_EQ(kx::lua::CLua::GetLua(qe::LevelLuaName), level) << "another level opened";
    EXPECT_EQ(m_log.Count("qe.PlayLevel: the level id \"garden\\0...\" holds a zero byte"), 1) << m_log.Text();
}

// A level whose start asks for itself, or for the level that opened it from its own start, would open again at every
// frame: the request is refused once, with its script line, and the level that is opening stays open. A start that
// asks for another level still opens it.
TEST_F(QuestFrameTest, ALevelWhoseStartAsksForItselfIsNamedOnceAndStaysOpen)
{
    static const char quest[] = R"(<?xml version="1.0" encoding="utf-8"?><Quest>
      <level id="a"><scene id="a" size="10 10"/></level><level id="b"><scene id="b" size="10 10"/></level></Quest>)";
    kx::core::CSettings questXml;
    ASSERT_TRUE(questXml.LoadXmlBuffer(quest, sizeof quest - 1));
    ASSERT_TRUE(qe::CQuestData::Instance().SetImage(qe::CQuestData::Build(*questXml.GetFirstChildRef())));
    struct Case {
        const char* next; // the level each level's start asks for, as a Lua table
        int openedA, openedB;
        const char* refused; // the one refusal, or empty for none
    };
    const Case cases[] = {
        {"{ a = 'a' }", 1, 0,
         "qe.PlayLevel(\"a\") at scripts/game_engine/quest.lua:3 refused: level \"a\" asks for itself as it opens"},
        {"{ a = 'b', b = 'a' }", 1, 1,
         "qe.PlayLevel(\"a\") at scripts/game_engine/quest.lua:3 refused: level \"b\" asks for level \"a\", which "
         "opened it from its own start (\"a\" -> \"b\") as it opens"},
        {"{ a = 'b' }", 1, 1, ""},
    };
    for (const Case& c : cases) {
        std::ofstream(m_folder / qe::QuestScriptPath, std::ios::binary)
            << "quest = {} Win = {} Next = " << c.next << "\n"
            << "function quest.StartLevel(window, level, id)\n"
            << "  if Next[id] then qe.PlayLevel(Next[id]) end return 1 end\n";
        const size_t mark = m_log.Text().size();
        ASSERT_TRUE(qe::RequestLevel("a"));
        for (int frame = 0; frame < 5; ++frame)
            game::UpdateQuestFrame();
        const std::string log = m_log.Text().substr(mark);
        const auto count = [&](const std::string& what) {
            int n = 0;
            for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("level \"a\" opened"), c.openedA) << c.next << "\n" << log;
        EXPECT_EQ(count("level \"b\" opened"), c.openedB) << c.next << "\n" << log;
        EXPECT_EQ(count(" refused: "), *c.refused ? 1 : 0) << c.next << "\n" << log;
        if (*c.refused)
            EXPECT_EQ(count(c.refused), 1) << c.next << "\n" << log;
    }
}

} // namespace
