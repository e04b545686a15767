/*
 * Gathers one frame's drawing calls into per-surface counters and a text log, then turns both into
 * a report. BeginTrace puts a trace in the single slot that Current returns; from then on
 * TraceTextureChange selects a surface row and TracePrimitives charges its vertices, pixels and
 * texels to that row. WriteSnapshot empties the slot, composes the report and destroys the trace.
 * The slot, the resolver and the folder are process-wide statics used without a lock.
 */
#include "graphics/device/RenderTrace.h"

#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"
#include "platform/DeviceTypes.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace kx::graphics {

using namespace platform;

namespace {

std::unique_ptr<CRenderTrace>& Slot()
{
    static std::unique_ptr<CRenderTrace> trace;
    return trace;
}

CRenderTrace::SurfaceResolver& Resolver()
{
    static CRenderTrace::SurfaceResolver resolver;
    return resolver;
}

std::filesystem::path& Folder()
{
    static std::filesystem::path folder = ".";
    return folder;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer text is cut to 255 characters, so a long path may lose its end in the log; the
    // surface table prints it in full.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Triangle area from the side lengths, so the winding does not matter. Sides 3, 4 and 5 give s = 6
// and a product of 6 * 3 * 2 * 1 = 36, hence an area of 6.
float Heron(float x0, float y0, float x1, float y1, float x2, float y2)
{
    const float a = std::hypot(x1 - x0, y1 - y0);
    const float b = std::hypot(x2 - x1, y2 - y1);
    const float c = std::hypot(x0 - x2, y0 - y2);
    const float s = (a + b + c) / 2;
    // Rounding can make the product of a degenerate triangle slightly negative.
    const float product = s * (s - a) * (s - b) * (s - c);
    return product > 0 ? std::sqrt(product) : 0.0f;
}

} // namespace

void CRenderTrace::SetSurfaceResolver(SurfaceResolver resolver) { Resolver() = std::move(resolver); }
void CRenderTrace::SetReportFolder(std::filesystem::path folder) { Folder() = std::move(folder); }
const std::filesystem::path& CRenderTrace::ReportFolder() { return Folder(); }
CRenderTrace* CRenderTrace::Current() { return Slot().get(); }

// A trace still in the slot is destroyed without being written.
void CRenderTrace::BeginTrace() { Slot().reset(new CRenderTrace); }

TraceSurfaceInfo CRenderTrace::Resolve(IDeviceTexture* texture) const
{
    if (!texture)
        return {};
    if (Resolver()) {
        std::optional<TraceSurfaceInfo> info = Resolver()(texture);
        // A texture the resolver does not know gets a null key and so shares the zero texture's
        // row.
        return info ? *info : TraceSurfaceInfo{};
    }
    // Without a texture manager the device texture describes itself.
    TraceSurfaceInfo info;
    SurfaceDesc desc;
    info.key = texture;
    if (!Failed(texture->GetLevelDesc(0, &desc))) {
        info.width = desc.width;
        info.height = desc.height;
        // Bytes of level 0 alone: 32 bits at 256x256 make 262144.
        info.videoMemory = FormatBitsPerPixel(desc.format) * desc.width * desc.height / 8;
    }
    return info;
}

void CRenderTrace::TraceTextureChange(IDeviceTexture* texture)
{
    TraceSurfaceInfo info = Resolve(texture);
    size_t index = 0;
    // Null is a key like the others here, so having no texture bound gets a row of its own.
    while (index < m_surfaces.size() && m_surfaces[index].key != info.key)
        ++index;
    if (index == m_surfaces.size()) {
        if (!info.key)
            info.videoMemory = 0;
        // The five vectors are parallel: they must grow together, since one index addresses the
        // same surface in all of them.
        m_surfaces.push_back(info);
        m_changes.push_back(0);
        m_pixels.push_back(0);
        m_texels.push_back(0);
        m_vertices.push_back(0);
        m_totalVideoMemory += info.videoMemory;
    }
    const TraceSurfaceInfo& surface = m_surfaces[index];
    m_current = int(index);
    // Coming back to a surface is what counts as sub-optimal: binding A, B, A makes three changes,
    // one of them sub-optimal.
    if (++m_changes[index] > 1)
        ++m_totalSubOptimal;
    m_log.push_back(Format("texture change: #%d(%dx%d): %s", int(index) + 1, int(surface.width), int(surface.height),
                           surface.key ? surface.path.c_str() : "zero texture"));
    ++m_totalTextureChanges;
    m_hasSurface = surface.key != nullptr;
}

void CRenderTrace::TraceBlendChange(uint32_t mode)
{
    static const char* const names[] = {nullptr, "BlendNone", "BlendNormal", "BlendAdditive"};
    if (mode >= 1 && mode <= 3)
        m_log.push_back(std::string("blend mode change: ") + names[mode]);
    ++m_totalBlendChanges;
}

void CRenderTrace::TracePrimitives(uint32_t kind, const void* vertices, uint32_t stride, uint32_t count)
{
    static const char* const names[] = {nullptr,        "PointList",     "LineList",         "LineStrip",
                                        "TriangleList", "TriangleStrip", "RenderTriangleFan"};
    if (kind >= 1 && kind <= 6)
        m_log.push_back(Format("push a %s with %u vertices:", names[kind], count));
    // Vertices of another layout cannot be read as screen vertices.
    if (stride < sizeof(ScreenVertex))
        return;
    // memcpy avoids relying on the alignment of the caller's buffer; a stride above the vertex
    // size skips the extra bytes.
    auto vertex = [&](uint32_t i) {
        ScreenVertex v;
        std::memcpy(&v, static_cast<const uint8_t*>(vertices) + size_t(i) * stride, sizeof v);
        return v;
    };
    // m_current is -1 until the first texture change; until then the totals grow but no row does.
    if (m_current >= 0)
        m_vertices[m_current] += count;

    // Triangles, pixels and texels are measured for triangle lists alone; other kinds add vertices
    // and log lines.
    if (kind == PrimitiveType::TriangleList) {
        m_totalTriangles += count / 3;
        // The bound skips an incomplete last triangle, in step with count / 3: seven vertices give
        // two triangles.
        for (uint32_t t = 0; t + 2 < count; t += 3) {
            const ScreenVertex a = vertex(t), b = vertex(t + 1), c = vertex(t + 2);
            const float pixels = Heron(a.x, a.y, b.x, b.y, c.x, c.y);
            m_totalPixels += pixels;
            if (m_current >= 0)
                m_pixels[m_current] += pixels;
            // m_hasSurface implies a valid m_current, as TraceTextureChange sets both. Scaling u
            // and v by the texture sides turns the area into texels: u from 0 to 0.5 on a width of
            // 256 spans 128.
            if (m_hasSurface) {
                const float w = float(m_surfaces[m_current].width), h = float(m_surfaces[m_current].height);
                const float texels = Heron(a.u * w, a.v * h, b.u * w, b.v * h, c.u * w, c.v * h);
                m_totalTexels += texels;
                m_texels[m_current] += texels;
            }
        }
    }

    for (uint32_t i = 0; i < count; ++i) {
        const ScreenVertex v = vertex(i);
        const bool first =
            (kind == PrimitiveType::TriangleList && i % 3 == 0) || (kind == PrimitiveType::LineList && i % 2 == 0);
        // diffuse packs alpha in the top byte, then red, green and blue: 0x80FF0000 prints a=128
        // r=255 g=0 b=0.
        m_log.push_back(Format("%sx=%6.1f y=%6.1f u=%2.2f v=%2.2f a=%3d r=%3d g=%3d b=%3d", first ? "    >" : "     ",
                               v.x, v.y, v.u, v.v, int(v.diffuse >> 24), int(v.diffuse >> 16 & 0xFF),
                               int(v.diffuse >> 8 & 0xFF), int(v.diffuse & 0xFF)));
    }
}

std::string CRenderTrace::ReportFileName(std::time_t t)
{
    char text[64] = {};
    std::string stamp = ctime_r(&t, text) ? text : "";
    // ctime_r ends its text with a newline, which has no place in a file name. The stamp counts
    // whole seconds, so two reports in one second get the same name.
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == '\r'))
        stamp.pop_back();
    for (char& c : stamp)
        if (c == ':' || c == ' ')
            c = '_';
    return "render_snapshot_at_" + stamp;
}

// self keeps this object alive until the function returns, and Current() is null from the first
// statement on; callers must drop their pointer afterwards.
std::filesystem::path CRenderTrace::WriteSnapshot()
{
    // Whatever happens below, the trace ends with this call.
    std::unique_ptr<CRenderTrace> self = std::move(Slot());
    const std::filesystem::path path = Folder() / ReportFileName(std::time(nullptr));

    // Composed in memory, then written through the safe writer (owner-only, never through a link).
    char* report = nullptr;
    size_t reportSize = 0;
    std::FILE* file = ::open_memstream(&report, &reportSize);
    if (!file) {
        KX_LOG("graphics", diag::LogWarning, "cannot write render snapshot %s (%s)", path.c_str(),
               std::strerror(errno));
        return {};
    }

    std::fprintf(file, "General statistics:\n");
    std::fprintf(file, "Total video memory used to draw this frame: %d bytes\n", int(m_totalVideoMemory));
    std::fprintf(file, "Total texture state changes occurs: %d\n", int(m_totalTextureChanges));
    std::fprintf(file, "Total texture blend state changes occurs: %d\n", int(m_totalBlendChanges));
    std::fprintf(file, "Total triangles drawn: %d\n", int(m_totalTriangles));
    std::fprintf(file, "Total sub-optimal texture changes (non-batching): %d\n", int(m_totalSubOptimal));
    std::fprintf(file, "Total pixels rasterized: %d\n", int(m_totalPixels));
    std::fprintf(file, "Total texels fetched: %d\n\n", int(m_totalTexels));

    std::fprintf(file, "Used surfaces list:\n");
    std::fprintf(file, "# - order of appearance\n");
    std::fprintf(file, "sx - texture dimension, width\n");
    std::fprintf(file, "sy - texture dimension, height\n");
    std::fprintf(file, "vmem - texture size in video memory\n");
    std::fprintf(file, "tc - amount of texture state changes to this texture\n");
    std::fprintf(file, "vp - amount of vertices pushed with this texture\n");
    std::fprintf(file, "pr - total pixels rendered with this texture\n");
    std::fprintf(file, "tf - total texels fetched from this texture\n");
    std::fprintf(file, "bf - total bytes fetched from this texture\n");
    std::fprintf(file, "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n");

    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        const TraceSurfaceInfo& s = m_surfaces[i];
        const uint32_t area = s.width * s.height;
        uint32_t bytesFetched = 0;
        float ratio = 0;
        if (s.key && area) {
            // Bytes per texel times texels fetched, in double because the product can exceed 32
            // bits. For 262144 bytes at 256x256, 32768 texels give 131072 bytes and a ratio of
            // 0.50.
            bytesFetched = uint32_t(double(s.videoMemory) * m_texels[i] / area);
            ratio = s.videoMemory ? float(bytesFetched) / float(s.videoMemory) : 0.0f;
        }
        std::fprintf(file, "%3d, %4d, %4d, %7d, %2d, %6u, %6u, %6u, %7u, %7.2f, %s\n", int(i) + 1,
                     s.key ? int(s.width) : 0, s.key ? int(s.height) : 0, int(s.videoMemory), int(m_changes[i]),
                     m_vertices[i], unsigned(m_pixels[i]), unsigned(m_texels[i]), bytesFetched, ratio,
                     s.key ? s.path.c_str() : "zero texture");
    }

    std::fprintf(file, "\nRender log:\n");
    for (const std::string& line : m_log)
        std::fprintf(file, "%s\n", line.c_str());
    std::fprintf(file, "End of render log.\n");
    // Closing the stream is what makes report and reportSize final; the buffer then belongs to
    // this function, which frees it below.
    std::fclose(file);
    core::CSafeFileWriter out(path.string());
    // The chain stops at the first failure, so Commit runs only after Open and Write have
    // succeeded.
    const bool written = out.Open() && out.Write(report, reportSize) && out.Commit();
    std::free(report);
    if (!written) {
        KX_LOG("graphics", diag::LogWarning, "cannot write render snapshot %s (%s)", path.c_str(),
               std::strerror(core::LastWriteError()));
        return {};
    }
    return path;
}

} // namespace kx::graphics
