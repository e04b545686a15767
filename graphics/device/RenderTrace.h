#pragma once
// Records one whole frame of the device batcher (textures bound, blend changes, batches with
// their vertices), counts triangles, texture changes, pixels and texels per texture, and writes
// it all as the render snapshot report.

#include "platform/DeviceResources.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kx::graphics {

// What the report shows of a surface. key identifies the surface; null is "no texture".
struct TraceSurfaceInfo {
    const void* key = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t videoMemory = 0;
    std::string path;
};

class CRenderTrace {
public:
    // Finds the surface that owns a device texture (the texture manager knows); nullopt when none does.
    using SurfaceResolver = std::function<std::optional<TraceSurfaceInfo>(platform::IDeviceTexture*)>;

    static void SetSurfaceResolver(SurfaceResolver resolver);
    // The folder the reports are written to (the application's data folder).
    static void SetReportFolder(std::filesystem::path folder);
    static const std::filesystem::path& ReportFolder();

    // The trace of the frame being recorded, or null.
    static CRenderTrace* Current();
    static void BeginTrace();

    void TraceTextureChange(platform::IDeviceTexture* texture);
    void TraceBlendChange(uint32_t mode);
    void TracePrimitives(uint32_t kind, const void* vertices, uint32_t stride, uint32_t count);
    // Writes the report and ends the trace (this object is destroyed). Returns the file written, or
    // an empty path when it could not be opened.
    std::filesystem::path WriteSnapshot();

    // "render_snapshot_at_" and the ctime text of t with ':' and ' ' made '_'.
    static std::string ReportFileName(std::time_t t);

private:
    CRenderTrace() = default;
    TraceSurfaceInfo Resolve(platform::IDeviceTexture* texture) const;

    std::vector<TraceSurfaceInfo> m_surfaces;
    std::vector<uint32_t> m_changes;
    std::vector<float> m_pixels;
    std::vector<float> m_texels;
    std::vector<uint32_t> m_vertices;
    std::vector<std::string> m_log;
    uint32_t m_totalTextureChanges = 0;
    uint32_t m_totalBlendChanges = 0;
    uint32_t m_totalVideoMemory = 0;
    uint32_t m_totalTriangles = 0;
    uint32_t m_totalSubOptimal = 0;
    float m_totalPixels = 0;
    float m_totalTexels = 0;
    bool m_hasSurface = false; // a real (non-null) surface is current
    int m_current = -1;

    friend struct std::default_delete<CRenderTrace>;
};

} // namespace kx::graphics
