/*
 * Keeps device textures in GL texture objects and imitates locking with a copy in main memory. A
 * lock sizes that copy through LevelLayout, fills it from the texture or the window and hands out
 * a pointer into it; the unlock sends the whole level back and frees the copy. A texture holds
 * counted references to its level surfaces, while a surface points back uncounted, so the texture
 * detaches its levels before it goes. The code calls GL directly, so the context must be current,
 * in the destructors too.
 */
#include "platform/gl/GLTexture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace kx::platform::gl {

namespace {

struct GLFormat {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
};

// The _REV types with GL_BGRA read a pixel as one integer with blue in the lowest bits, so
// 0xFF102030 is alpha FF, red 10, green 20, blue 30. An unknown format gives internal 0, which the
// texture constructor takes as unsupported.
GLFormat FormatOf(uint32_t format)
{
    switch (format) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case Format::R5G6B5:
        // Without _REV the first component sits in the highest bits, so plain GL_RGB already puts
        // red on top.
        return {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case Format::A1R5G5B5:
        return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
    case Format::A4R4G4B4:
        return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case Format::Dxt1:
        // Format and type stay 0 for block formats, because the compressed upload and download
        // calls do not take them.
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
    case Format::Dxt3:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
    case Format::Dxt5:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
    default:
        return {};
    }
}

// Keeps the caller's texture binding on unit 0 untouched by our uploads.
class BoundTexture {
public:
    explicit BoundTexture(GLuint name)
    {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_unit);
        glActiveTexture(GL_TEXTURE0);
        // The binding query answers for the active unit, so it must come after the switch to unit
        // 0.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_previous);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ~BoundTexture()
    {
        // Undone in reverse: the old binding belongs to unit 0, which has to be still active here.
        glBindTexture(GL_TEXTURE_2D, GLuint(m_previous));
        glActiveTexture(GLenum(m_unit));
    }

private:
    GLint m_unit = 0;
    GLint m_previous = 0;
};

} // namespace

// --- surface ---------------------------------------------------------------------------------

CGLSurface::CGLSurface(CGLTexture* texture, uint32_t level, const SurfaceDesc& desc)
    : m_texture(texture), m_level(level), m_desc(desc)
{
}

CGLSurface::CGLSurface(void* window) : m_window(window)
{
    // The size stays 0 by 0 until GetDesc asks the window for it.
    m_desc = {Format::X8R8G8B8, Usage::RenderTarget, Pool::Default, 0, 0};
}

CGLSurface::~CGLSurface()
{
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
}

HResult CGLSurface::GetDesc(SurfaceDesc* desc)
{
    // Asked on each call, so a resized window is noticed; the drawable is measured in pixels,
    // which can differ from window units on high-density screens.
    if (m_window) {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(m_window), &w, &h);
        m_desc.width = uint32_t(w);
        m_desc.height = uint32_t(h);
    }
    *desc = m_desc;
    return result::Ok;
}

GLuint CGLSurface::Framebuffer()
{
    // A detached surface also answers 0, even if it made a framebuffer earlier; IsBackBuffer tells
    // the two cases apart.
    if (m_window || !m_texture)
        return 0;
    if (!m_framebuffer) {
        // The current draw framebuffer is put back afterwards, so asking for this one does not
        // redirect the caller's drawing.
        GLint previous = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        glGenFramebuffers(1, &m_framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture->Name(),
                               GLint(m_level));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(previous));
    }
    return m_framebuffer;
}

HResult CGLSurface::LockRect(LockedRect* locked, const DeviceRect* rect, uint32_t flags)
{
    // A surface takes one lock at a time, and one whose texture is gone cannot be locked.
    if (m_locked || (!m_window && !m_texture))
        return result::InvalidCall;
    SurfaceDesc desc;
    GetDesc(&desc);
    uint32_t rows = 0;
    CGLTexture::LevelLayout(desc.format, desc.width, desc.height, &m_pitch, &rows);
    // With Discard nothing is downloaded, so the caller starts from zeros, and whatever it leaves
    // unwritten is uploaded as zeros.
    m_staging.assign(size_t(m_pitch) * rows, 0);
    if (m_window) {
        // The window's rows run bottom-up; the lock shows them top-down.
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Read into a second buffer and copied row by row in reverse: with 480 rows, row 0 of the
        // lock comes from row 479 of the read.
        std::vector<uint8_t> upside(m_staging.size());
        glReadPixels(0, 0, GLsizei(desc.width), GLsizei(desc.height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                     upside.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(m_staging.data() + size_t(y) * m_pitch, upside.data() + size_t(rows - 1 - y) * m_pitch,
                        size_t(m_pitch));
    } else if (!(flags & Lock::Discard)) {
        m_texture->Download(m_level, m_staging.data());
    }
    // Only the rect's top left corner matters: in a 32-bit level 256 pixels wide, top 2 and left 3
    // give 2 * 1024 + 3 * 4 = 2060. The copy still covers the whole level.
    size_t offset = 0;
    if (rect)
        offset = size_t(rect->top) * m_pitch + size_t(rect->left) * FormatBitsPerPixel(desc.format) / 8;
    m_lockFlags = flags;
    m_locked = true;
    locked->pitch = m_pitch;
    locked->bits = m_staging.data() + offset;
    return result::Ok;
}

HResult CGLSurface::UnlockRect()
{
    // A lock taken before the texture went can still be ended; its bytes are then dropped without
    // an upload.
    if (!m_locked)
        return result::InvalidCall;
    m_locked = false;
    // Writes into the back buffer's copy are not shown: the window is only read back.
    if (m_texture && !(m_lockFlags & Lock::ReadOnly))
        m_texture->Upload(m_level, m_staging.data());
    // clear alone would keep the capacity, so the shrink asks for the memory back. The pointer
    // given out by LockRect is dead from here on.
    m_staging.clear();
    m_staging.shrink_to_fit();
    return result::Ok;
}

// --- texture ---------------------------------------------------------------------------------

void CGLTexture::LevelLayout(uint32_t format, uint32_t width, uint32_t height, int32_t* pitch, uint32_t* rows)
{
    // A 4x4 block holds 16 pixels, hence twice the bits per pixel in bytes. At 4 bits, a 10x10
    // level is 3 blocks wide and 3 high: a pitch of 24 bytes and 3 rows.
    if (FormatOf(format).compressed) {
        *pitch = int32_t(std::max(1u, (width + 3) / 4) * FormatBitsPerPixel(format) * 2);
        *rows = std::max(1u, (height + 3) / 4);
    } else {
        *pitch = int32_t(width * FormatBitsPerPixel(format) / 8);
        *rows = height;
    }
}

CGLTexture::CGLTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool)
    : m_format(format)
{
    const GLFormat gl = FormatOf(format);
    // Each early return leaves the name 0 and the level list empty, which is what Valid reports.
    if (!gl.internal || width == 0 || height == 0)
        return;
    // Render targets draw through a framebuffer; compressed ones cannot.
    if (gl.compressed && (usage & Usage::RenderTarget))
        return;
    // A count of 0 gives a single level here, not a full mip chain.
    if (levels == 0)
        levels = 1;
    // Only errors of this creation may decide its outcome.
    while (glGetError() != GL_NO_ERROR) {}
    glGenTextures(1, &m_name);
    BoundTexture bind(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t i = 0; i < levels; ++i) {
        // Each side halves per level but stops at 1: level 5 of a 64x16 texture is 2x1.
        const uint32_t w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        if (gl.compressed) {
            int32_t pitch = 0;
            uint32_t rows = 0;
            LevelLayout(format, w, h, &pitch, &rows);
            // Block levels start as zero bytes, whereas the null pointer in the other branch only
            // reserves storage.
            std::vector<uint8_t> zeros(size_t(pitch) * rows, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), gl.internal, GLsizei(w), GLsizei(h), 0,
                                   GLsizei(zeros.size()), zeros.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(gl.internal), GLsizei(w), GLsizei(h), 0, gl.format, gl.type,
                         nullptr);
        }
        m_levels.emplace_back(new CGLSurface(this, i, SurfaceDesc{format, usage, pool, w, h}));
    }
    // GL otherwise expects levels down to 1x1, and a mipmapping filter would treat a shorter chain
    // as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
    // An error at any level undoes the whole texture. Deleting the bound name resets the binding
    // to 0; the guard then restores the caller's.
    if (glGetError() != GL_NO_ERROR) {
        for (DeviceRef<CGLSurface>& level : m_levels)
            level->Detach();
        m_levels.clear();
        glDeleteTextures(1, &m_name);
        m_name = 0;
    }
}

// Surfaces that callers still hold lose their back pointer first, so a later lock returns
// InvalidCall instead of reaching a destroyed texture.
CGLTexture::~CGLTexture()
{
    for (DeviceRef<CGLSurface>& level : m_levels)
        level->Detach();
    m_levels.clear();
    if (m_name)
        glDeleteTextures(1, &m_name);
}

HResult CGLTexture::GetLevelDesc(uint32_t level, SurfaceDesc* desc)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    return m_levels[level]->GetDesc(desc);
}

HResult CGLTexture::GetSurfaceLevel(uint32_t level, IDeviceSurface** surface)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    // This reference belongs to the caller, who must release it.
    m_levels[level]->AddRef();
    *surface = m_levels[level].Get();
    return result::Ok;
}

HResult CGLTexture::LockRect(uint32_t level, LockedRect* locked, const DeviceRect* rect, uint32_t flags)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    return m_levels[level]->LockRect(locked, rect, flags);
}

HResult CGLTexture::UnlockRect(uint32_t level)
{
    if (level >= m_levels.size())
        return result::InvalidCall;
    return m_levels[level]->UnlockRect();
}

// No size is passed, so bytes must have room for the whole level as LevelLayout measures it.
void CGLTexture::Download(uint32_t level, uint8_t* bytes)
{
    const GLFormat gl = FormatOf(m_format);
    BoundTexture bind(m_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (gl.compressed)
        glGetCompressedTexImage(GL_TEXTURE_2D, GLint(level), bytes);
    else
        glGetTexImage(GL_TEXTURE_2D, GLint(level), gl.format, gl.type, bytes);
}

// Replaces the whole level; bytes must hold all its rows at the LevelLayout pitch, and level must
// be a valid index, as it is not checked here.
void CGLTexture::Upload(uint32_t level, const uint8_t* bytes)
{
    const GLFormat gl = FormatOf(m_format);
    SurfaceDesc desc;
    m_levels[level]->GetDesc(&desc);
    BoundTexture bind(m_name);
    // Rows are tightly packed: a 16-bit level 3 pixels wide has 6-byte rows, which GL's default
    // alignment of 4 would step through as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gl.compressed) {
        int32_t pitch = 0;
        uint32_t rows = 0;
        LevelLayout(m_format, desc.width, desc.height, &pitch, &rows);
        // Sizes that are not multiples of 4 are accepted because the update reaches the level's
        // edges.
        glCompressedTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(desc.width), GLsizei(desc.height),
                                  gl.internal, GLsizei(size_t(pitch) * rows), bytes);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, GLsizei(desc.width), GLsizei(desc.height), gl.format,
                        gl.type, bytes);
    }
}

} // namespace kx::platform::gl
