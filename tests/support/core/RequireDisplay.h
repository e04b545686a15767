#pragma once
// The tests that open a real window skip, saying why, where no X display is there to open it on: the test command
// runs them under Xvfb, a developer's shell may have none.

#include <gtest/gtest.h>

#include <cstdlib>

namespace kx::test {

inline bool HaveDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

} // namespace kx::test

// In a test's body or SetUp: GTEST_SKIP returns from the function it is written in.
#define KX_REQUIRE_DISPLAY()                                                                                           \
    if (!kx::test::HaveDisplay())                                                                                      \
    GTEST_SKIP() << "needs an X display (the test command runs under Xvfb)"
