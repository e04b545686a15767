#include "platform/FramePipeline.h"

#include "core/diag/Logger.h"

#include <malloc.h>

namespace kx::platform {

namespace {

// Large enough for a frame's vertex storage and a full-screen image; anything larger is rare and mapped.
constexpr int kMmapThreshold = 16 << 20;
// Free memory at the top of the heap up to this is kept for the next frame instead of being unmapped.
constexpr int kTrimThreshold = 64 << 20;

} // namespace

bool KeepFrameMemoryMapped()
{
    static const bool applied = [] {
        const bool ok =
            mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
        if (!ok)
            KX_LOG("app", diag::LogWarning, "malloc thresholds could not be set");
        return ok;
    }();
    return applied;
}

} // namespace kx::platform
