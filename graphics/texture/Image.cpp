/*
 * Keeps a texture together with its placement, tint and animation clock, and turns them into one
 * renderer call. The Draw variants differ only in the rectangle and matrix they pass to DrawAt,
 * which applies scale and flags and chooses between source rectangle and animation frame. The
 * timer is a raw pointer that each image owns alone: it is attached when an animated texture is
 * set and given back through DestroyTimer. The texture can vanish at any time, so methods fetch it
 * anew through GetTexture and test for null.
 */
#include "graphics/texture/Image.h"

#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <cmath>

namespace kx::graphics {

CImage::CImage(CTexture* texture) : m_texture(texture), m_matrix(misc::MatrixIdentity()) { Init(); }

CImage::CImage(std::string_view textureName)
    : m_texture(core::CTextureManager::Instance().GetItem(textureName)), m_matrix(misc::MatrixIdentity())
{
    Init();
}

// The timer is duplicated, not shared: both images call Destroy on their own timer, and pausing or
// seeking one must not move the other.
CImage::CImage(const CImage& other)
    : m_timer(other.m_timer ? other.m_timer->Duplicate() : nullptr), m_texture(other.m_texture), m_rect(other.m_rect),
      m_source(other.m_source ? std::make_unique<misc::Rect<short>>(*other.m_source) : nullptr),
      m_matrix(other.m_matrix), m_scale(other.m_scale), m_color(other.m_color), m_flags(other.m_flags)
{
}

CImage& CImage::operator=(const CImage& other)
{
    if (this == &other)
        return *this;
    // The old timer must go before the pointer is overwritten, or nothing could destroy it any
    // more.
    DestroyTimer();
    m_timer = other.m_timer ? other.m_timer->Duplicate() : nullptr;
    m_texture = other.m_texture;
    m_rect = other.m_rect;
    if (!other.m_source)
        m_source.reset();
    else if (m_source)
        *m_source = *other.m_source;
    else
        m_source = std::make_unique<misc::Rect<short>>(*other.m_source);
    m_matrix = other.m_matrix;
    m_scale = other.m_scale;
    m_color = other.m_color;
    m_flags = other.m_flags;
    return *this;
}

CImage::~CImage() { DestroyTimer(); }

void CImage::DestroyTimer()
{
    if (m_timer)
        m_timer->Destroy();
    m_timer = nullptr;
}

// Overwrites m_timer without destroying it, so callers make sure that it is null first.
void CImage::AttachTimer() { m_timer = core::CTimeManager::Instance().AttachTimer(); }

// Restarts the animation and returns the drawing state to its defaults. An existing timer is
// reused, rewound to 0 at normal speed. Without a texture only the timer is dropped; rectangle,
// matrix, scale, colour and flags stay as they were. The source rectangle is left alone in either
// case.
void CImage::Init()
{
    CTexture* texture = GetTexture();
    if (!texture || !texture->IsAnimated()) {
        DestroyTimer();
    } else if (m_timer) {
        m_timer->SetTime(0);
        m_timer->SetK(1.0f);
    } else {
        AttachTimer();
    }
    if (!texture)
        return;
    m_matrix = misc::MatrixIdentity();
    m_scale = 1;
    m_color = Color();
    // Zero width and height make SetRect take the size of the texture.
    SetRect({0, 0, 0, 0});
    m_flags = 0;
}

CTexture* CImage::GetTexture() const { return m_texture.Get(); }

// Without reset, placement, colour and the running time carry over to the new texture; a timer is
// attached only if the texture needs one and none exists.
void CImage::SetTexture(CTexture* texture, bool reset)
{
    m_texture = texture;
    if (reset)
        Init();
    else if (IsAnimated() && !m_timer)
        AttachTimer();
}

void CImage::SetTexture(std::string_view textureName, bool reset)
{
    SetTexture(core::CTextureManager::Instance().GetItem(textureName), reset);
}

misc::Vector<int> CImage::GetTextureSize() const
{
    const CTexture* texture = GetTexture();
    return texture ? misc::Vector<int>(texture->GetWidth(), texture->GetHeight()) : misc::Vector<int>(0, 0);
}

// A width or height of 0 stands for the texture's own, each on its own: {5, 5, 0, 20} on a 64x32
// texture becomes 64 wide and 20 high. With no texture the zeros stay, and DrawAt then draws
// nothing.
void CImage::SetRect(const misc::Rect<float>& rect)
{
    m_rect = rect;
    if (const CTexture* texture = GetTexture()) {
        if (m_rect.Width == 0)
            m_rect.Width = float(texture->GetWidth());
        if (m_rect.Height == 0)
            m_rect.Height = float(texture->GetHeight());
    }
}

void CImage::SetSourceRect(const misc::Rect<int>& rect)
{
    if (IsAnimated())
        return;
    if (rect.Width == -1 || rect.Height == -1) {
        m_source.reset();
        return;
    }
    // Stored as shorts, so coordinates and sizes have to fit in 16 bits.
    const misc::Rect<short> cut(short(rect.X), short(rect.Y), short(rect.Width), short(rect.Height));
    if (m_source)
        *m_source = cut;
    else
        m_source = std::make_unique<misc::Rect<short>>(cut);
}

const misc::Rect<short>& CImage::GetSourceRect() const
{
    if (m_source)
        return *m_source;
    // One place shared by every image, overwritten by the next such call (main thread only).
    static misc::Rect<short> shared;
    shared = {};
    const CTexture* texture = GetTexture();
    const CSurface* surface = texture ? texture->GetSurface() : nullptr;
    if (surface) {
        // Texture coordinates are fractions of the surface: on one 256 wide, u1 = 0.25 and u2 =
        // 0.5 give an X of 64 and a width of 64.
        const UVRect frame = texture->GetSurfaceRect();
        const float w = surface->GetWidth(), h = surface->GetHeight();
        shared = {short(w * frame.u1), short(h * frame.v1), short(w * (frame.u2 - frame.u1)),
                  short(h * (frame.v2 - frame.v1))};
    }
    return shared;
}

bool CImage::IsAnimated() const
{
    const CTexture* texture = GetTexture();
    return texture && texture->IsAnimated();
}

int CImage::GetFrameCount() const
{
    const CTexture* texture = GetTexture();
    return texture ? texture->EnumFrames() : 0;
}

void CImage::PauseAnimation(bool pause)
{
    if (m_timer)
        m_timer->Pause(pause);
}

void CImage::SetAnimationK(float k)
{
    if (m_timer)
        m_timer->SetK(k);
}

float CImage::GetAnimationK() const { return m_timer ? m_timer->GetK() : 1.0f; }

void CImage::SetTime(uint32_t ms)
{
    if (m_timer)
        m_timer->SetTime(ms);
}

uint32_t CImage::GetTime() const { return m_timer ? m_timer->GetTime() : 0; }

// Seeks by time, since the timer holds no frame number: the frame is converted to its time, and
// DrawAt later turns that back into a frame. Does nothing without a timer.
void CImage::SetFrame(int position)
{
    if (const CTexture* texture = GetTexture(); m_timer && texture)
        SetTime(uint32_t(int(texture->GetTimeByFrame(position))));
}

void CImage::Draw(CRenderer& renderer) const { DrawAt(renderer, m_rect, m_matrix); }

// Uses the texture's full size, not the size set by SetRect; the scale still applies in DrawAt.
void CImage::Draw(CRenderer& renderer, float x, float y) const
{
    const misc::Vector<int> size = GetTextureSize();
    DrawAt(renderer, {x, y, float(size.X), float(size.Y)}, m_matrix);
}

void CImage::Draw(CRenderer& renderer, const misc::Rect<float>& rect) const { DrawAt(renderer, rect, m_matrix); }

void CImage::DrawTransformed(CRenderer& renderer, const misc::FloatMatrix& matrix) const
{
    DrawAt(renderer, m_rect, matrix);
}

void CImage::DrawTransformed(CRenderer& renderer, const misc::Rect<float>& rect, const misc::FloatMatrix& matrix) const
{
    DrawAt(renderer, rect, matrix);
}

void CImage::DrawAt(CRenderer& renderer, misc::Rect<float> dest, const misc::FloatMatrix& matrix) const
{
    CTexture* texture = GetTexture();
    if (!texture)
        return;
    // The scale changes only the size, so the image grows from its top-left corner: 100x50 at (10,
    // 10) with scale 0.5 covers 50x25 from the same point.
    dest.Width *= m_scale;
    dest.Height *= m_scale;
    if (dest.Width == 0 || dest.Height == 0)
        return;
    // The matrix is applied inside a push and pop pair so that it does not leak into later draws;
    // both early returns come before the push.
    renderer.PushMatrix();
    renderer.ApplyMatrix(matrix);
    // Truncation goes towards zero, after scaling but before the matrix: 10.7 becomes 10 and -1.5
    // becomes -1.
    if (m_flags & FlagIntDest)
        dest = {std::trunc(dest.X), std::trunc(dest.Y), std::trunc(dest.Width), std::trunc(dest.Height)};
    // A source rectangle takes precedence over the animation frame.
    if (m_source) {
        if (m_flags & FlagBoxImage)
            renderer.RenderTextureBox(texture, dest, *m_source, m_color);
        else
            renderer.RenderTexture(texture, dest, *m_source, m_color);
    } else {
        // -1 (no frame at this time) draws the first frame, as does a number beyond the frames.
        const int frame = texture->IsAnimated() && m_timer ? texture->GetFrameByTime(int(m_timer->GetTime())) : 0;
        const unsigned index = frame < 0 ? 0u : unsigned(frame);
        if (m_flags & FlagBoxImage)
            renderer.RenderTextureBox(texture, dest, index, m_color);
        else
            renderer.RenderTexture(texture, dest, index, m_color);
    }
    renderer.PopMatrix();
}

} // namespace kx::graphics
