// Every test of a program built with this file keeps its per-user files in a private temporary home.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ShellEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/kx_shell_XXXXXX";
        const char* root = mkdtemp(pattern);
        ASSERT_NE(root, nullptr);
        m_root = root;
        const std::string data = m_root + "/data", runtime = m_root + "/run";
        mkdir(data.c_str(), 0700);
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("KX_SUPPRESS_MESSAGE_BOXES", "1", 1);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

private:
    std::string m_root;
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

} // namespace
