/*
 * Ties a reference-counted surface to an image record that holds the frame rectangles, frame size
 * and animation timing. Drawing code asks it for a frame's texture coordinates, animation code
 * turns a time into a frame, and pixel code reaches into the surface's buffer. The surface
 * reference is held through SetSurface, while a record is copied or freed only when OwnsRecord
 * says so. Lookups without a usable record return an empty, zero or -1 result instead of failing.
 */
#include "graphics/Texture.h"

#include "graphics/Surface.h"

namespace kx::graphics {

// Builds a one-frame record covering the whole surface. A width or height below 1 takes the
// surface's size, or 0 when there is no surface.
CTexture::CTexture(CSurface* surface, int width, int height)
{
    SetSurface(surface);
    m_record = ImageRecord::Allocate(1);
    m_record->frameCount = 1;
    m_record->Frames()[0] = UVRect{0, 0, 1, 1};
    m_record->delays[0] = 0;
    m_record->delayCount = 1;
    m_record->frameWidth = static_cast<uint16_t>(width >= 1 ? width : (surface ? surface->GetWidth() : 0));
    m_record->frameHeight = static_cast<uint16_t>(height >= 1 ? height : (surface ? surface->GetHeight() : 0));
}

// Keeps the given record itself, not a copy.
CTexture::CTexture(CSurface* surface, ImageRecord* record) : m_record(record) { SetSurface(surface); }

CTexture::CTexture(const CTexture& other) { *this = other; }

CTexture& CTexture::operator=(const CTexture& other)
{
    if (this == &other) {
        return *this;
    }
    SetSurface(other.m_surface);
    // OwnsRecord is asked twice on purpose: here about the old record, which may have to be freed,
    // and after the assignment about the new one. An owned record is duplicated so that two
    // textures do not free the same memory; one that is not owned is shared.
    if (OwnsRecord()) {
        ImageRecord::Free(m_record);
    }
    m_record = other.m_record;
    if (OwnsRecord()) {
        m_record = ImageRecord::Duplicate(*m_record);
    }
    return *this;
}

CTexture::~CTexture() { Release(); }

void CTexture::Release()
{
    SetSurface(nullptr);
    if (OwnsRecord()) {
        ImageRecord::Free(m_record);
        m_record = nullptr;
    }
}

void CTexture::SetSurface(CSurface* surface)
{
    if (surface) {
        // The new reference is taken before the old one is dropped. If both are the same surface,
        // the reverse order could release its last reference and destroy it.
        surface->AddRef();
    }
    if (m_surface) {
        m_surface->DropRef();
    }
    m_surface = surface;
}

UVRect CTexture::GetSurfaceRect() const
{
    if (!m_record || m_record->frameCount == 0) {
        return {};
    }
    return m_record->Frames()[0];
}

UVRect CTexture::GetFrameSurfaceRect(unsigned frame) const
{
    if (!m_record || m_record->frameCount == 0) {
        return {};
    }
    return m_record->Frames()[frame < m_record->frameCount ? frame : 0];
}

// Walks the sequence and subtracts each frame's delay until the time runs out. With sequence 0, 1,
// 2 and delays of 100 each, t = 150 becomes 50, then -50, and gives frame 1; t = 350 first wraps
// to 50 and gives frame 0. A result of -1 means no frame.
int CTexture::GetFrameByTime(int t) const
{
    if (!m_record || m_record->delayCount == 0) {
        return -1;
    }
    if (m_record->delayCount == 1) {
        return 0;
    }
    const int count = m_record->sequenceCount < ImageRecord::kMaxSequence ? m_record->sequenceCount
                                                                           : ImageRecord::kMaxSequence;
    if (count == 0) {
        return -1;
    }
    if (count == 1) {
        return m_record->sequence[0];
    }
    const int total = m_record->totalLength;
    // An animation that plays once stays on its last frame when its time is over.
    if (m_record->animType == AnimOnce && t >= total) {
        return m_record->sequence[count - 1];
    }
    if (t > total) {
        if (total <= 0) {
            return m_record->sequence[0]; // all delays 0: no frame would ever end, show the first
        }
        t %= total;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t frame = m_record->sequence[i];
        // A frame without a stored delay counts as 0 long, so it is passed over.
        t -= frame < ImageRecord::kMaxDelays ? m_record->delays[frame] : 0;
        if (t < 0) {
            return frame;
        }
    }
    return -1;
}

// The argument is a place in the sequence, not a frame number. The result is the time at which
// that place begins: with delays 100 and 50 for frames 0 and 1 and sequence 0, 1, 0, position 2
// starts at 150.
int16_t CTexture::GetTimeByFrame(int position) const
{
    if (!m_record || position < 0 || position >= m_record->sequenceCount) {
        return 0;
    }
    int sum = 0;
    for (int i = 0; i < position && i < ImageRecord::kMaxSequence; ++i) {
        const uint8_t frame = m_record->sequence[i];
        sum += frame < ImageRecord::kMaxDelays ? m_record->delays[frame] : 0;
    }
    return static_cast<int16_t>(sum);
}

void CTexture::CreateBuffer()
{
    // Existing pixels are left alone, so calling this again does not lose them.
    if (m_surface && !m_surface->GetPixels()) {
        m_surface->CreateBuffer();
    }
}

void CTexture::LoadBuffer()
{
    if (m_surface) {
        m_surface->ReadBack();
    }
}

void CTexture::CommitBits()
{
    if (m_surface) {
        m_surface->Commit();
    }
}

void CTexture::DropBuffer()
{
    if (m_surface) {
        m_surface->FreeBuffer();
    }
}

bool CTexture::SurfaceIsBuffer() const { return m_surface && m_surface->GetPixels(); }

uint32_t* CTexture::GetPixelPtr(int x, int y, int frame) const
{
    if (!m_surface || !m_surface->GetPixels() || !m_record) {
        return nullptr;
    }
    // -1 means the first frame, and so does any number outside the frame range.
    const UVRect r = frame == -1 ? GetSurfaceRect() : GetFrameSurfaceRect(static_cast<unsigned>(frame));
    if (x < 0 || y < 0 || x >= m_record->frameWidth || y >= m_record->frameHeight) {
        return nullptr;
    }
    const int sw = m_surface->GetWidth();
    const int sh = m_surface->GetHeight();
    // On a surface 128 wide, a frame starting at u = 0.25 begins in column 32, so x = 5 is column
    // 37.
    const int column = x + static_cast<int>(static_cast<float>(sw) * r.u1);
    const int row = y + static_cast<int>(static_cast<float>(sh) * r.v1);
    if (column < 0 || row < 0 || column >= sw || row >= sh) {
        return nullptr; // a frame that reaches past its surface
    }
    return m_surface->GetPixels() + size_t(row) * sw + column;
}

uint32_t CTexture::Pixel(int x, int y, int frame) const
{
    const uint32_t* p = GetPixelPtr(x, y, frame);
    // 0 also stands for a pixel that cannot be reached, so a caller who must tell the two apart
    // needs GetPixelPtr.
    return p ? *p : 0;
}

} // namespace kx::graphics
