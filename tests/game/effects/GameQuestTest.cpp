// The game's lazy quest reader: one slot per level element, a level built on its first request only, unknown
// ids using no slot, and a new Load dropping what was built.

#include "game/quest/GameQuest.h"
#include "quest/Level.h"
#include "tests/support/TextureFixtures.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

// Runs one reader through three states of the quest file, namely two levels, an empty root and no
// file at all. The steps depend on each other, since the slot counts hold only after the lookups
// and Load calls before them.
TEST(GameQuest, BuildsEachLevelOnceOnRequest)
{
    kx::test::CScratchFolder dir{kx::test::CScratchFolder::Enter};
    kx::test::WriteFile("properties/quest.xml", std::string_view(R"xml(<?xml version="1.0"?>
<Quest>
  <level id="garden" s1="print('garden')"><scene id="lawn" size="640 400"/><scene id="pond" size="640 400"/></level>
  <group><level id="hidden"/></group>
  <level id="attic"/>
</Quest>)xml"));
    // Constructing the reader reads nothing, so the count stays 0 until a lookup or Load.
    game::CGameQuest quest;
    EXPECT_EQ(quest.GetSlotCount(), 0u);
    qe::CLevel* garden = quest.GetLevelById("garden"); // loads on the first request
    EXPECT_EQ(quest.GetSlotCount(), 2u) << "only the root's own level elements";
    ASSERT_TRUE(garden);
    EXPECT_EQ(garden->GetId().view(), "garden");
    EXPECT_EQ(garden->EnumScenes(), 2u);
    EXPECT_EQ(garden->GetLuaScript(qe::CLevel::ScriptLevel), "print('garden')");
    EXPECT_EQ(quest.GetLevelById("garden"), garden) << "the same object, not loaded again";
    EXPECT_FALSE(quest.GetLevelById("hidden")) << "levels deeper down are not searched";
    EXPECT_FALSE(quest.GetLevelById("cellar"));
    // Asked for after two failed lookups on purpose: had "hidden" or "cellar" used up the second
    // of the two slots, none would be left for this level.
    qe::CLevel* attic = quest.GetLevelById("attic");
    ASSERT_TRUE(attic) << "unknown ids took no slot";
    EXPECT_NE(attic, garden);

    // From here on the garden pointer must not be used. The new level is not compared with it
    // either, because a fresh object may get the old address.
    quest.Load();
    EXPECT_EQ(quest.GetSlotCount(), 2u);
    qe::CLevel* again = quest.GetLevelById("garden");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->EnumScenes(), 2u);

    kx::test::WriteFile("properties/quest.xml", std::string_view("<?xml version=\"1.0\"?><Quest/>"));
    quest.Load();
    EXPECT_EQ(quest.GetSlotCount(), 0u);
    EXPECT_FALSE(quest.GetLevelById("garden"));
    std::filesystem::remove("properties/quest.xml");
    game::CGameQuest missing;
    EXPECT_FALSE(missing.GetLevelById("garden")) << "a missing file is an empty quest";
}
