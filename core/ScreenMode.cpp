/*
 * Computes full-screen and windowed sizes from the arguments alone, touching no device and keeping
 * no state, so the caller gathers the mode list, DPI and work area and applies the result.
 */
#include "core/ScreenMode.h"

namespace kx::core {

ScreenMode MatchFullScreenMode(const std::vector<ScreenMode>& modes, uint32_t width, uint32_t height, bool bpp32)
{
    if (modes.empty())
        return {width, height, bpp32};
    bool sizeMatched = false;
    for (const ScreenMode& mode : modes) {
        const bool sameSize =
            (mode.width == width && mode.height == height) || (mode.width == height && mode.height == width);
        if (!sameSize)
            continue;
        // Only remembered, because a later entry of this size may still have the requested colour
        // flag. A rotated match counts too, yet the returned size keeps the caller's orientation.
        sizeMatched = true;
        if (mode.bpp32 == bpp32)
            return {width, height, bpp32};
    }
    if (sizeMatched)
        return {width, height, !bpp32};
    return modes.front();
}

void FitWindowedSize(const WindowFitInput& in, uint32_t& width, uint32_t& height)
{
    const float sx = in.dpiX / 96.0f;
    const float sy = in.dpiY / 96.0f;
    const auto outerWidth = static_cast<int64_t>(static_cast<float>(in.outerWidth) * sx);
    const auto outerHeight = static_cast<int64_t>(static_cast<float>(in.outerHeight) * sy);
    int64_t w = static_cast<int64_t>(static_cast<float>(in.width) * sx);
    int64_t h = static_cast<int64_t>(static_cast<float>(in.height) * sy);
    if (outerWidth > in.workWidth || outerHeight > in.workHeight) {
        // Both sides are recomputed even when only one overflows. At 96 DPI, client 1920x1080,
        // outer 1936x1119 and work area 1920x1040 give 1889x986.
        w = static_cast<int64_t>(static_cast<float>(in.workWidth - (outerWidth - w)) - 15.0f * sx);
        h = static_cast<int64_t>(static_cast<float>(in.workHeight - (outerHeight - h)) - 15.0f * sy);
        if (in.designAspect > 0.0f && w > 0 && h > 0) {
            // Only the side that is too long for the aspect is cut, so the result stays within the
            // limits above: 1889x986 at 16:9 becomes 1752x986.
            if (static_cast<float>(w) / static_cast<float>(h) <= in.designAspect)
                h = static_cast<int64_t>(static_cast<float>(w) / in.designAspect);
            else
                w = static_cast<int64_t>(static_cast<float>(h) * in.designAspect);
        }
    }
    // A work area smaller than the frame leaves nothing sensible; keep at least one pixel.
    width = static_cast<uint32_t>(w > 0 ? w : 1);
    height = static_cast<uint32_t>(h > 0 ? h : 1);
}

} // namespace kx::core
