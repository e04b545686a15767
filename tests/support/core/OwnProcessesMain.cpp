// The entry point of the programs whose tests each need a process of their own (kx_add_gtest's OWN_PROCESSES: a
// library that reads its configuration once, the application that starts once per process, registrations made
// once). The test command runs one test per process already; a developer who runs the program whole gets the same:
// the program lists the tests its arguments select and runs each in a new process of itself, so that no test meets
// the state an earlier one left, then sums up as GoogleTest does.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The full names of the tests the arguments select, from GoogleTest's own listing ("Suite." lines, then each test
// indented, a parameter's description after it); false when the listing failed.
bool SelectedTests(std::vector<std::string>& tests)
{
    GTEST_FLAG_SET(list_tests, true);
    ::testing::internal::CaptureStdout();
    const int listed = RUN_ALL_TESTS();
    std::istringstream lines(::testing::internal::GetCapturedStdout());
    GTEST_FLAG_SET(list_tests, false);
    if (listed != 0)
        return false;
    std::string line, suite;
    while (std::getline(lines, line)) {
        if (line.empty())
            continue;
        if (line[0] != ' ') {
            suite = line.substr(0, line.find_first_of(" \t"));
            continue;
        }
        const size_t start = line.find_first_not_of(' ');
        tests.push_back(suite + line.substr(start, line.find_first_of(" \t", start) - start));
    }
    return true;
}

// The test in a new process of this program with the same arguments; true when it passed.
bool RunAlone(const std::vector<std::string>& arguments, const std::string& test)
{
    std::vector<std::string> own = arguments;
    own.push_back("--gtest_filter=" + test);
    std::vector<char*> argv;
    for (std::string& argument : own)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("KX_TEST_OWN_PROCESS", "1", 1);
        ::execve("/proc/self/exe", argv.data(), environ);
        std::perror("the test's own process did not start");
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, argv + argc);
    ::testing::InitGoogleTest(&argc, argv);
    // A test's own process, a listing, a death test's child or one test named (as the test command runs it):
    // GoogleTest as usual.
    const std::string filter = GTEST_FLAG_GET(filter);
    if (std::getenv("KX_TEST_OWN_PROCESS") || GTEST_FLAG_GET(list_tests) ||
        !GTEST_FLAG_GET(internal_run_death_test).empty() || filter.find_first_of("*?:-") == std::string::npos)
        return RUN_ALL_TESTS();
    std::vector<std::string> tests;
    if (!SelectedTests(tests)) {
        std::fprintf(stderr, "the tests could not be listed\n");
        return 1;
    }
    std::vector<std::string> failed;
    for (const std::string& test : tests)
        if (!RunAlone(arguments, test))
            failed.push_back(test);
    const auto noun = [](size_t n) { return n == 1 ? "test" : "tests"; };
    std::printf("[==========] %zu %s ran, each in a process of its own.\n", tests.size(), noun(tests.size()));
    std::printf("[  PASSED  ] %zu %s.\n", tests.size() - failed.size(), noun(tests.size() - failed.size()));
    if (failed.empty())
        return 0;
    std::printf("[  FAILED  ] %zu %s, listed below:\n", failed.size(), noun(failed.size()));
    for (const std::string& test : failed)
        std::printf("[  FAILED  ] %s\n", test.c_str());
    std::printf("\n%2zu FAILED %s\n", failed.size(), failed.size() == 1 ? "TEST" : "TESTS");
    return 1;
}
