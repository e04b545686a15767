#pragma once
// How frames reach the driver, set once per process: the heap keeps steady per-frame allocations mapped (and
// the GL device streams vertices through a reused ring with early flushes, platform/gl/GLVertexStream.h).

namespace kx::platform {

// Raises malloc's trim and mmap thresholds once per process. Without it,
// glibc hands the driver's per-frame binning memory and vertex storage back to the system every frame and the
// next frame faults it in again. True when the thresholds are set.
bool KeepFrameMemoryMapped();

} // namespace kx::platform
