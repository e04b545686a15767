// Every test of a program built with this file keeps its per-user files in a private temporary home.

#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_root.emplace(kx::test::CScratchFolder::Stay, "kx_shell");
        const std::string data = *m_root / "data", runtime = *m_root / "run";
        mkdir(data.c_str(), 0700);
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("KX_SUPPRESS_MESSAGE_BOXES", "1", 1);
    }
    void TearDown() override { m_root.reset(); }

private:
    std::optional<kx::test::CScratchFolder> m_root;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

} // namespace
