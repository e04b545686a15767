#pragma once
// What everything draws: a counted reference to a surface plus the image record that cuts it into frames.

#include "core/lifetime/LiveObject.h"
#include "graphics/texture/TextureImage.h"
#include "graphics/texture/UVRect.h"

#include <cstdint>

namespace kx::graphics {

class CSurface;

class CTexture : public misc::CLiveObject {
public:
    using ImageRecord = core::teximage::ImageRecord;
    // A record with this flag is shared: the texture neither copies nor frees it.
    static constexpr uint32_t kSharedRecordFlag = 0x02;
    // A zeroed record block for frameCount frames with an empty name of capacity 88, as textures allocate them.
    static ImageRecord* NewRecord(uint32_t frameCount);
    static void FreeRecord(ImageRecord* record);

    CTexture() = default;
    // One frame covering the whole surface; a size below 1 takes the surface's.
    CTexture(CSurface* surface, int width, int height);
    // Refers to the surface and uses the record as it is: a record of the declarations image (which the texture
    // manager's textures never release), a shared one, or one from NewRecord that the texture then owns.
    CTexture(CSurface* surface, ImageRecord* record);
    CTexture(const CTexture& other);
    CTexture& operator=(const CTexture& other);
    ~CTexture();

    void Release();
    void SetSurface(CSurface* surface);
    CSurface* GetSurface() { return m_surface; }
    const CSurface* GetSurface() const { return m_surface; }
    const ImageRecord* GetRecord() const { return m_record; }

    int GetWidth() const { return m_record ? m_record->frameWidth : 0; }
    int GetHeight() const { return m_record ? m_record->frameHeight : 0; }
    UVRect GetSurfaceRect() const;
    UVRect GetFrameSurfaceRect(unsigned frame) const;
    bool IsAnimated() const { return m_record && m_record->delayCount > 1; }
    int EnumFrames() const { return m_record ? m_record->delayCount : 0; }
    int16_t GetAnimTime() const { return m_record ? m_record->totalLength : 0; }
    // The frame shown at a time of the animation timer (ms), or -1.
    int GetFrameByTime(int time) const;
    // The time at which the given position of the sequence starts.
    int16_t GetTimeByFrame(int position) const;

    void CreateBuffer();
    void LoadBuffer();
    void CommitBits();
    void DropBuffer();
    bool SurfaceIsBuffer() const;
    // Address of a 32-bit pixel of a frame (-1: the first frame) in the surface's pixels, or null.
    uint32_t* GetPixelPtr(int x, int y, int frame) const;
    uint32_t Pixel(int x, int y, int frame) const;

private:
    bool OwnsRecord() const { return m_record && !(m_record->flags & kSharedRecordFlag); }

    CSurface* m_surface = nullptr;
    ImageRecord* m_record = nullptr;
};

} // namespace kx::graphics
