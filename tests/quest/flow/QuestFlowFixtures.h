#pragma once
// The quest fixture of these tests, read from tests/quest/flow/data, and a working folder that holds the quest
// files a test writes.

#include "core/Settings.h"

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

// The fixture document: its root element is the settings' first child.
inline void LoadQuestFixture(core::CSettings& settings)
{
    const std::string xml = ReadBytes(QuestDataFolder() / "quest.xml");
    ASSERT_FALSE(xml.empty());
    ASSERT_TRUE(settings.LoadXmlBuffer(xml.data(), xml.size(), "quest.xml"));
}

// Runs the test inside a fresh folder with a "properties" subfolder (the game's layout), back out afterwards.
class CQuestFolder {
public:
    CQuestFolder()
    {
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() /
                   ("kx_questflow_" + std::to_string(::getpid()) + "_" + std::to_string(++Counter()));
        std::filesystem::create_directories(m_folder / "properties");
        std::filesystem::current_path(m_folder);
    }
    ~CQuestFolder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    void Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((m_folder / name).parent_path());
        std::ofstream(m_folder / name, std::ios::binary) << bytes;
    }

private:
    static int& Counter()
    {
        static int n = 0;
        return n;
    }
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

} // namespace kx::test
