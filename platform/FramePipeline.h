#pragma once
// How frames reach the driver, set once per process: the heap keeps steady per-frame allocations mapped,
// and the GL device streams vertices through a reused ring with early flushes. KX_GL_LEGACY_STREAM=1
// restores the earlier path (default heap, fresh buffer storage per draw, no flush) so the two compare.

namespace kx::platform {

// True when KX_GL_LEGACY_STREAM is "1".
bool LegacyFramePipeline();

// Raises malloc's trim and mmap thresholds once per process, unless the legacy path is asked for. Without it,
// glibc hands the driver's per-frame binning memory and vertex storage back to the system every frame and the
// next frame faults it in again. True when the thresholds are set.
bool KeepFrameMemoryMapped();

} // namespace kx::platform
