#pragma once
// The quest fixture of these tests, read from tests/quest/flow/data, and a working folder that holds the quest
// files a test writes.

#include "core/settings/Settings.h"
#include "quest/Level.h"
#include "quest/QuestData.h"
#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kx::test {

inline std::filesystem::path QuestDataFolder()
{
    const char* root = std::getenv("KX_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "tests/quest/flow/data";
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo's level rules as the level's state runs them (its scripts/game_engine/quest.lua), the parts it requires
// found in the source tree: a test runs from a folder of its own, not the game's. On the first line, ahead of the
// file's text, so that its lines keep their numbers.
inline std::string DemoRules()
{
    const char* root = std::getenv("KX_SOURCE_DIR");
    const std::filesystem::path demo = std::filesystem::path(root ? root : ".") / "samples/demo";
    return "package.path = [==[" + demo.string() + "/?.lua;]==] .. package.path " +
           ReadBytes(demo / "scripts/game_engine/quest.lua");
}

// The fixture document: its root element is the settings' first child.
inline void LoadQuestFixture(core::CSettings& settings)
{
    const std::string xml = ReadBytes(QuestDataFolder() / "quest.xml");
    ASSERT_FALSE(xml.empty());
    ASSERT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size(), "quest.xml"));
}

// The level of a quest file's text, built through the quest image as the game builds it; null when either fails.
inline qe::CLevelPtrT LevelOfQuestXml(const std::string& xml, const char* id)
{
    core::CSettings quest;
    qe::CQuestData data;
    if (!quest.LoadXmlBuffer(xml.data(), xml.size()) || !quest.GetFirstChildRef() ||
        !data.SetImage(qe::CQuestData::Build(*quest.GetFirstChildRef())))
        return nullptr;
    return data.CreateLevel(id);
}

// Runs the test inside a scratch folder with a "properties" subfolder (the game's layout), back out afterwards.
class CQuestFolder : public CScratchFolder {
public:
    CQuestFolder() : CScratchFolder(Enter, "kx_questflow") { std::filesystem::create_directories("properties"); }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((Path() / name).parent_path());
        std::ofstream(Path() / name, std::ios::binary) << bytes;
    }
};

} // namespace kx::test
