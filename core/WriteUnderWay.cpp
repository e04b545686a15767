#include "core/WriteUnderWay.h"

#include "core/StopRequest.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace kx::core {

namespace {

std::atomic<std::thread::id> g_closingThread{};
// The closing thread's time inside writes that must not be cut: those finished, and when the one under way began.
std::mutex g_writesMutex;
int g_writeDepth = 0;
long long g_writtenNanoseconds = 0;
long long g_writingSince = 0;

} // namespace

CWriteUnderWay::CWriteUnderWay() : m_counted(std::this_thread::get_id() == g_closingThread.load())
{
    if (!m_counted)
        return;
    std::lock_guard lock(g_writesMutex);
    if (g_writeDepth++ == 0)
        g_writingSince = MonotonicNanoseconds();
}

CWriteUnderWay::~CWriteUnderWay()
{
    if (!m_counted)
        return;
    std::lock_guard lock(g_writesMutex);
    if (--g_writeDepth == 0)
        g_writtenNanoseconds += MonotonicNanoseconds() - g_writingSince;
}

void CountWritesOfThisThread() { g_closingThread.store(std::this_thread::get_id()); }

long long WritingNanoseconds()
{
    std::lock_guard lock(g_writesMutex);
    return g_writtenNanoseconds + (g_writeDepth > 0 ? MonotonicNanoseconds() - g_writingSince : 0);
}

} // namespace kx::core
