// Linked into every GoogleTest program (kx_add_gtest): the scratch folders of a failed test stay for a look, and a
// death test's child that exits inside the test removes the folders it made.

#include "tests/support/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A folder that goes while a test runs (its fixture's, its own) belongs to that test; one that outlives the tests
// (a program's shared folder) to the whole run.
bool GoogleTestFailed()
{
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    return run.current_test_info() ? ::testing::Test::HasFailure() : run.Failed();
}

[[maybe_unused]] const bool g_keepFailedTestFiles = [] {
    kx::test::g_testFailed = &GoogleTestFailed;
    std::atexit([] { kx::test::CLiveScratchFolders::RemoveOwnAtExit(); });
    return true;
}();

} // namespace
