/*
 * Holds one counted reference to a surface and one image record, and answers which part of the
 * surface a frame covers, which frame is due at a time, and where a frame's pixel lies in memory.
 * The record's delay and sequence tables drive the timing calls; its frame rectangles, fractions
 * of the surface's size, drive the pixel calls. A copy shares the surface but gets its own record
 * unless the record is flagged as shared. The pixel calls give null or 0 while the surface has no
 * pixel buffer, so a buffer must exist first.
 */
#include "graphics/texture/Texture.h"

#include "graphics/texture/Surface.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace kx::graphics {

using core::teximage::ImageRecord;

namespace {

constexpr int kMaxDelays = core::teximage::MaxDelays;
constexpr int kMaxSequence = core::teximage::MaxSequence;
constexpr uint32_t kAnimOnce = 1; // a once animation stays on its last frame

UVRect ToUV(const core::teximage::FrameRect& f) { return {f.u1, f.v1, f.u2, f.v2}; }

// The frame rectangles lie directly behind the record in the same block, so the copy takes SizeFor
// bytes: 220 + 2 * 16 = 252 for two frames. Copying sizeof(ImageRecord) alone would lose them.
ImageRecord* DuplicateRecord(const ImageRecord& other)
{
    const size_t size = ImageRecord::SizeFor(other.frameCount);
    void* block = std::malloc(size);
    if (!block) {
        throw std::bad_alloc();
    }
    std::memcpy(block, &other, size);
    return static_cast<ImageRecord*>(block);
}

} // namespace

ImageRecord* CTexture::NewRecord(uint32_t frameCount)
{
    void* block = std::calloc(1, ImageRecord::SizeFor(frameCount));
    if (!block) {
        throw std::bad_alloc();
    }
    auto* r = static_cast<ImageRecord*>(block);
    r->name.capacity = 88;
    return r;
}

// Pairs with the calloc and malloc that owned records come from, so delete must not be used on
// them.
void CTexture::FreeRecord(ImageRecord* record) { std::free(record); }

CTexture::CTexture(CSurface* surface, int width, int height)
{
    SetSurface(surface);
    m_record = NewRecord(1);
    // NewRecord leaves frameCount at 0, and the rectangle getters skip the frames while it is.
    m_record->frameCount = 1;
    m_record->Frames()[0] = {0, 0, 1, 1};
    m_record->delays[0] = 0;
    m_record->delayCount = 1;
    m_record->frameWidth = static_cast<uint16_t>(width >= 1 ? width : (surface ? surface->GetWidth() : 0));
    m_record->frameHeight = static_cast<uint16_t>(height >= 1 ? height : (surface ? surface->GetHeight() : 0));
}

CTexture::CTexture(CSurface* surface, ImageRecord* record) : m_record(record) { SetSurface(surface); }

CTexture::CTexture(const CTexture& other) : CLiveObject(other) { *this = other; }

CTexture& CTexture::operator=(const CTexture& other)
{
    if (this == &other) {
        return *this;
    }
    SetSurface(other.m_surface);
    if (OwnsRecord()) {
        FreeRecord(m_record);
    }
    m_record = other.m_record;
    // The flag is now read from the other's record: a shared one is kept by pointer, an owned one
    // is duplicated so that two textures do not free the same block.
    if (OwnsRecord()) {
        m_record = DuplicateRecord(*m_record);
    }
    return *this;
}

CTexture::~CTexture() { Release(); }

void CTexture::Release()
{
    SetSurface(nullptr);
    if (OwnsRecord()) {
        FreeRecord(m_record);
        m_record = nullptr;
    }
}

void CTexture::SetSurface(CSurface* surface)
{
    // The new reference is taken before the old one is dropped, so setting the same surface again
    // cannot bring its count to zero in between.
    if (surface) {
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
    return ToUV(m_record->Frames()[0]);
}

UVRect CTexture::GetFrameSurfaceRect(unsigned frame) const
{
    if (!m_record || m_record->frameCount == 0) {
        return {};
    }
    return ToUV(m_record->Frames()[frame < m_record->frameCount ? frame : 0]);
}

// Subtracts the delay of each sequence entry until the time goes negative. With delays 100 and 200
// and sequence 0, 1, time 350 wraps to 50 in a loop and gives frame 0, while a once animation
// stays on frame 1.
int CTexture::GetFrameByTime(int t) const
{
    if (!m_record || m_record->delayCount == 0) {
        return -1;
    }
    if (m_record->delayCount == 1) {
        return 0;
    }
    const int count = m_record->sequenceCount < kMaxSequence ? m_record->sequenceCount : kMaxSequence;
    if (count == 0) {
        return -1;
    }
    if (count == 1) {
        return m_record->sequence[0];
    }
    const int total = m_record->totalLength;
    if (m_record->animType == kAnimOnce && t >= total) {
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
        t -= frame < kMaxDelays ? m_record->delays[frame] : 0;
        if (t < 0) {
            return frame;
        }
    }
    return -1;
}

int16_t CTexture::GetTimeByFrame(int position) const
{
    if (!m_record || position < 0 || position >= m_record->sequenceCount) {
        return 0;
    }
    int sum = 0;
    // Sums the delays of the entries before the position: with delays 100 and 200 in order,
    // position 1 starts at 100 and position 0 at 0.
    for (int i = 0; i < position && i < kMaxSequence; ++i) {
        const uint8_t frame = m_record->sequence[i];
        sum += frame < kMaxDelays ? m_record->delays[frame] : 0;
    }
    return static_cast<int16_t>(sum);
}

void CTexture::CreateBuffer()
{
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
    const UVRect r = frame == -1 ? GetSurfaceRect() : GetFrameSurfaceRect(static_cast<unsigned>(frame));
    if (x < 0 || y < 0 || x >= m_record->frameWidth || y >= m_record->frameHeight) {
        return nullptr;
    }
    const int sw = m_surface->GetWidth();
    const int sh = m_surface->GetHeight();
    // The frame's left edge is a fraction of the surface: u1 = 0.25 on 256 pixels puts x = 0 at
    // column 64.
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
    return p ? *p : 0;
}

} // namespace kx::graphics
