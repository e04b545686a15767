/*
 * Keeps a mask of the signals found ignored before main runs, and answers from it whatever is set
 * later.
 */
#include "core/commands/InheritedSignals.h"

#include <atomic>
#include <csignal>
#include <cstdint>

namespace kx::core {

namespace {

// Bit n - 1 for signal n (the kernel's 64 signals).
std::atomic<uint64_t> g_ignoredAtStart{0};

uint64_t ReadIgnored()
{
    uint64_t ignored = 0;
    for (int signal = 1; signal < NSIG && signal <= 64; ++signal) {
        // The null new action makes sigaction only report the current one.
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
            ignored |= uint64_t(1) << (signal - 1);
    }
    return ignored;
}

// The mask is constant-initialized, so no later initialization wipes what is stored here.
__attribute__((constructor(101))) void NoteIgnoredAtStart() { g_ignoredAtStart.store(ReadIgnored()); }

} // namespace

bool IgnoredAtStart(int signal) { return signal >= 1 && signal <= 64 && (g_ignoredAtStart.load() >> (signal - 1)) & 1; }

} // namespace kx::core
