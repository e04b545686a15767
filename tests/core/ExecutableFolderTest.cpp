// The game's own folder found from the program's name where the system's link to it is hidden (a sandbox without
// /proc), and the failure said as what it is.
#include "core/files/ExecutableFolder.h"

#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(ExecutableFolder, IsFoundFromTheProgramsNameWithoutTheSystemsLink)
{
    kx::test::CScratchFolder scratch(kx::test::CScratchFolder::Enter, "kx_exefolder");
    const fs::path root = fs::canonical(scratch.Path());
    const fs::path game = root / "games/garden";
    fs::create_directories(game);
    std::ofstream(game / "kxgame") << "#!/bin/sh\n";
    fs::permissions(game / "kxgame", fs::perms::owner_all);
    std::ofstream(root / "games/notes") << "not a program";
    fs::create_directories(root / "bin");
    fs::create_symlink(game / "kxgame", root / "bin/garden");
    const fs::path hidden = root / "no-proc/self/exe";
    const struct {
        std::string argv0;
        std::string searchPath;
        fs::path folder;
        const char* problem;
    } cases[] = {
        {"./games/garden/kxgame", "", game, ""},
        {(game / "kxgame").string(), "", game, ""},
        // A link in PATH leads to the program's own folder, where its files are.
        {"garden", "/nowhere:" + (root / "bin").string(), game, ""},
        {"kxgame", "::" + game.string(), game, ""},
        {"garden", "/nowhere", {}, "the program \"garden\" is not found in PATH, and "},
        {"./games/notes", "", {}, "the program \"./games/notes\" is not found from the working folder, and "},
        {"", "", {}, "the program was started without its name, and "},
    };
    for (const auto& c : cases) {
        std::string problem = "left over";
        EXPECT_EQ(kx::core::FindExecutableFolder(c.argv0, c.searchPath, problem, hidden), c.folder) << c.argv0;
        EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.argv0;
        if (c.folder.empty())
            EXPECT_NE(problem.find(hidden.string() + " cannot be read"), std::string::npos) << problem;
    }
    // Where the link is there it decides.
    std::string problem;
    EXPECT_EQ(kx::core::FindExecutableFolder("nothing", "", problem, "/proc/self/exe"),
              fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(problem, "");
}

} // namespace
