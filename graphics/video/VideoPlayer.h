#pragma once
// A video played through the video kit, which decodes on its worker thread; frames are taken from the kit's
// queue and uploaded on the main thread. Transparency comes from a second video's red channel or from the
// lower half of the same video. The most recently made player is the one paused with the window.

#include "core/lifetime/LivePtr.h"
#include "graphics/texture/Texture.h"

#include <cstdint>
#include <string_view>

namespace kx::core {
class CGroupTimer;
class CTimer;
} // namespace kx::core
namespace kx::platform {
class IVideoClip;
class IVideoManager;
} // namespace kx::platform

namespace kx::graphics {

class CRenderer;
class CSurface;

class CVideoPlayer : public misc::CLiveObject {
public:
    explicit CVideoPlayer(core::CGroupTimer* group = nullptr);
    ~CVideoPlayer();
    CVideoPlayer(const CVideoPlayer&) = delete;
    CVideoPlayer& operator=(const CVideoPlayer&) = delete;

    bool LoadFromFile(std::string_view path);
    bool LoadFromFile(std::string_view path, std::string_view alphaPath);
    // The alpha in the lower half of the picture.
    bool LoadFromFileAlpha(std::string_view path);
    // Advances by the player's timer's frame delta and takes a ready frame.
    void Update();
    void Advance(uint32_t milliseconds);
    void Draw(CRenderer& renderer, float x, float y);
    void Draw(CRenderer& renderer, float x, float y, float width, float height);
    int GetWidth() const;
    int GetHeight() const;
    float GetTime() const;
    float GetDuration() const;
    bool IsTransparent(int x, int y) const;
    CTexture* GetTexture() { return &m_texture; }
    platform::IVideoClip* GetClip() const { return m_clip; }

    static void PauseCurrentVideo();
    static void ResumeCurrentVideo();
    static void SetVideoVolume(float volume);
    static float GetVideoVolume();
    static CVideoPlayer* GetCurrent();

private:
    // Null once the player's group (a script may remove it) took the timer with it.
    core::CTimer* Timer() const;
    void Unload();
    platform::IVideoClip* OpenClip(std::string_view path);
    bool MakeSurface(int width, int height);
    bool TakeFrame();
    // The surface's pixel copy from a colour and an alpha frame, then uploaded.
    bool CommitWithAlpha(const uint32_t* colour, const uint32_t* alpha);

    misc::CLivePtr<core::CTimer> m_timer;
    platform::IVideoManager* m_manager = nullptr;
    CSurface* m_surface = nullptr;
    CTexture m_texture;
    platform::IVideoClip* m_clip = nullptr;
    bool m_packedAlpha = false;
    platform::IVideoClip* m_alphaClip = nullptr;
};

} // namespace kx::graphics
