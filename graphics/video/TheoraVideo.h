#pragma once
// What the two Theora players share: the whole file in memory, decoded on the main thread as the clock
// advances, due frames converted and uploaded into a texture, seeking, looping, nested pauses and a
// declared sound that follows the picture. One decoder plays an opaque video; two decoders play a colour
// video with the second video's brightness as its alpha.

#include "core/lifetime/LiveObject.h"
#include "graphics/texture/Texture.h"
#include "graphics/video/MemMapDataSource.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace kx::graphics {

class CRenderer;
class CSurface;

class CTheoraVideo : public misc::CLiveObject {
public:
    virtual ~CTheoraVideo();
    CTheoraVideo(const CTheoraVideo&) = delete;
    CTheoraVideo& operator=(const CTheoraVideo&) = delete;

    void Release();
    bool AttachSound(std::string_view soundId);
    CTexture* GetTexture() { return &m_texture; }
    // Advances by the time system's frame delta.
    void Update();
    void Advance(uint32_t milliseconds);
    void Draw(CRenderer& renderer, float x, float y);
    // A negative width or height takes the surface's.
    void Draw(CRenderer& renderer, float x, float y, float width, float height);
    uint32_t GetTime() const { return m_time; }
    uint32_t GetDuration() const { return m_duration; }
    uint32_t GetFrameCount() const { return m_frameCount; }
    void Pause();
    void Resume();
    void MoveToTime(uint32_t milliseconds);
    int GetWidth() const;
    int GetHeight() const;
    void CycleAfterEnd(bool loop);

    bool IsLoaded() const { return m_loaded; }
    bool HasEnded() const { return m_ended; }
    bool IsFrameDue() const { return m_frameDue; }
    // Start time in milliseconds of the frame the colour decoder holds.
    uint32_t GetDecodedFrameTime() const;

protected:
    explicit CTheoraVideo(int decoderCount);
    bool LoadFiles(std::initializer_list<std::string_view> paths);

private:
    struct Decoder;

    bool LoadDecoder(Decoder& decoder, std::string_view path);
    // Decodes the next frame of every decoder; false once the colour video has ended.
    bool TakeNextFrame();
    void TakeFramesUntil(uint32_t time);
    // To t, from the start when rewind. The loop seeks so also where MoveToTime would refuse (a frame delta
    // as long as the video, or equal to the current time).
    void SeekTo(uint32_t t, bool rewind);
    bool Convert();
    void Upload();
    // The decoders, file bytes, pixels and sound go; the surface stays.
    void ReleaseState();

    std::vector<std::unique_ptr<Decoder>> m_decoders;
    int m_decoderCount;
    CSurface* m_surface = nullptr;
    CTexture m_texture;
    std::vector<uint32_t> m_pixels;
    uint32_t m_time = 0;
    uint32_t m_duration = 0;
    uint32_t m_frameCount = 0;
    uint32_t m_lastDelta = 0;
    int32_t m_pauseCount = 0;
    bool m_frameDue = false;
    bool m_ended = false;
    bool m_loaded = false;
    bool m_loop = false;
    uint32_t m_sound = 0;
};

} // namespace kx::graphics
