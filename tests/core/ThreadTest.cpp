/*
 * Runs two detached threads that raise one plain counter inside a doubly entered critical section,
 * then checks that no increment was lost.
 */
#include "core/Thread.h"
#include "core/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

struct Shared {
    kx::core::CCriticalSection section;
    int counter = 0;
    // Atomic because the test polls it without entering the section; counter relies on the section
    // instead.
    std::atomic<int> finished{0};
};

void Work(void* arg)
{
    auto* shared = static_cast<Shared*>(arg);
    for (int i = 0; i < 10000; ++i) {
        kx::core::CCriticalSection::CScope outer(shared->section);
        // Recursive for the owning thread.
        kx::core::CCriticalSection::CScope inner(shared->section);
        ++shared->counter;
    }
    ++shared->finished;
}

TEST(ThreadTest, DetachedThreadsRunUnderTheRecursiveSection)
{
    Shared shared;
    ASSERT_TRUE(kx::core::StartThread(Work, &shared));
    ASSERT_TRUE(kx::core::StartThread(Work, &shared));
    // Detached threads cannot be joined, so the wait is a poll that gives up after 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shared.finished < 2 && std::chrono::steady_clock::now() < deadline)
        kx::core::Sleep(1);
    ASSERT_EQ(shared.finished, 2);
    shared.section.Enter();
    // Two threads of 10000 rounds each.
    EXPECT_EQ(shared.counter, 20000);
    shared.section.Leave();
    EXPECT_FALSE(kx::core::StartThread(nullptr, nullptr));
}

} // namespace
