/*
 * Checks the quest's tree of levels, scenes and objects through loading, saving, inserting and
 * removing. The round trip saves a loaded quest, loads that file and saves it again, in a quest
 * folder set up beforehand. The insertion cases build their levels in code, while the removal test
 * loads a fixture quest and changes one level step by step, so its later counts rest on the
 * earlier removals. LevelIds turns the level list into plain strings, which lets one check cover
 * both content and order.
 */
#include "tests/quest/flow/QuestFlowFixtures.h"
#include "tests/support/core/LogCapture.h"

#include "core/diag/MessageBox.h"
#include "quest/Quest.h"
#include "quest/objects/SceneGroup.h"

namespace {

using kx::test::CQuestFolder;

std::vector<std::string> LevelIds(const qe::CQuest& quest)
{
    std::vector<std::string> ids;
    for (const auto& l : quest.GetLevels())
        ids.emplace_back(l->GetId().view());
    return ids;
}

TEST(QuestTree, TheDocumentLoadsInOrderAndSavesBackToTheSameText)
{
    CQuestFolder folder;
    folder.Write("properties/quest.xml", kx::test::ReadBytes(kx::test::QuestDataFolder() / "quest.xml"));
    qe::CQuest quest;
    quest.Load();
    EXPECT_EQ(LevelIds(quest), (std::vector<std::string>{"garden", "attic"}));
    qe::CLevel* garden = quest.GetLevelById("garden");
    ASSERT_NE(garden, nullptr);
    std::vector<std::string> scenes;
    for (const auto& s : garden->GetScenes())
        scenes.emplace_back(s->GetId().view());
    EXPECT_EQ(scenes, (std::vector<std::string>{"A", "B", "C"})) << "the document keeps its order";
    qe::CScene* a = garden->GetSceneById("A");
    EXPECT_EQ(a->EnumChilds(), 4u);
    EXPECT_EQ(a->GetGroupId().view(), "g");
    EXPECT_EQ(a->FindObjectById("__inv", false, false), nullptr);
    EXPECT_NE(a->FindObjectById("__inv", true, false), nullptr);
    EXPECT_NE(a->FindObjectById("door", false, false), nullptr);

    // The comparison is between two saves and not with the source, whose layout may differ from
    // what Save writes. Equal texts show that loading a saved quest keeps all that saving puts
    // out.
    ASSERT_TRUE(quest.Save(u"properties/saved.xml"));
    qe::CQuest again;
    again.Load("properties/saved.xml");
    ASSERT_TRUE(again.Save(u"properties/saved2.xml"));
    const std::string first = kx::test::ReadBytes("properties/saved.xml");
    EXPECT_NE(first.find("Schl\xC3\xBC"), std::string::npos);
    EXPECT_EQ(first, kx::test::ReadBytes("properties/saved2.xml"));
}

TEST(QuestTree, InsertionPutsTheNewEntryBehindItsAnchorOrFirst)
{
    struct Case {
        const char* after;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{nullptr, {"new", "A", "B"}}, Case{"B", {"A", "B", "new"}}, Case{"X", {"new", "A", "B"}},
                          Case{"A", {"A", "new", "B"}}}) {
        qe::CQuest quest;
        qe::CLevelPtrT a(new qe::CLevel()), b(new qe::CLevel()), x(new qe::CLevel()), added(new qe::CLevel());
        a->SetId("A");
        b->SetId("B");
        added->SetId("new");
        // Both go in first, B before A, which leaves the starting order A, B.
        quest.InsertLevel(b, nullptr);
        quest.InsertLevel(a, nullptr);
        // The level x never joins the quest. An anchor the quest does not contain acts like null,
        // so the new entry goes first.
        qe::CLevel* anchor = !c.after                      ? nullptr
                             : std::string(c.after) == "A" ? a.get()
                             : std::string(c.after) == "B" ? b.get()
                                                           : x.get();
        quest.InsertLevel(added, anchor);
        EXPECT_EQ(LevelIds(quest), c.order) << (c.after ? c.after : "null");
    }
}

TEST(QuestTree, RemoveObjectTakesTheLastMatchAndDropsTheFocusOnIt)
{
    kx::diag::Supress(true);
    kx::test::CLogCapture log;
    kx::core::CSettings settings;
    kx::test::LoadQuestFixture(settings);
    qe::CQuest quest;
    quest.Load(settings);
    qe::CLevel* level = quest.GetLevelById("garden");
    // The same id in a later scene: that one goes.
    qe::CScene* b = level->GetSceneById("B");
    qe::CBaseSceneObjectPtrT twin(level->GetSceneById("A")->IsContentObject("key")->Clone());
    b->InsertObject(twin, nullptr);
    b->UpdateTotalChildList();
    qe::CBaseSceneObject* state = level->GetSceneById("A")->FindObjectById("__cur", true, false);
    level->UpdateFocusedObject(state); // no level state: the scripts are skipped, the focus moves
    EXPECT_EQ(level->GetFocusedObject(), state);

    // Scene B loses its only object, the twin, while the count of 3 in scene A shows that the
    // original key is still there.
    level->RemoveObject("key");
    EXPECT_EQ(b->EnumObjects(), 0u);
    EXPECT_EQ(level->GetSceneById("A")->EnumObjects(), 3u);
    level->RemoveObject("box"); // the focused state's group
    EXPECT_EQ(level->GetFocusedObject(), nullptr);
    EXPECT_EQ(level->GetSceneById("A")->EnumChilds(), 2u);

    EXPECT_EQ(level->FindObjectById("nowhere", "key", false, false), nullptr);
    EXPECT_TRUE(log.Contains("Scene \"nowhere\" not found on level")) << log.Text();
    EXPECT_EQ(level->GetLuaScript(2), "");
    // Index 2 reads as empty text, and writing to it must not reach the start script.
    level->SetLuaScript("x", 2);
    EXPECT_EQ(level->GetLuaScript(qe::CLevel::ScriptStart), "");
}

} // namespace
