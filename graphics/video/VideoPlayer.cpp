/*
 * Pulls decoded frames from kit clips into a texture that Draw shows. Loading opens one or two
 * clips and makes a surface of the visible size; after that each Update hands the timer's delta to
 * the clips, takes at most one colour frame, merges alpha into it where there is any, and uploads
 * it. The players share one counted kit manager, created with the first and deleted with the last.
 * The static pause and resume act on a global pointer to the newest player, which becomes null
 * when that player dies, even if older ones remain.
 */
#include "graphics/video/VideoPlayer.h"

#include "core/diag/Logger.h"
#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/video/KitAudioInterfaceFactory.h"
#include "graphics/video/MemMapDataSource.h"
#include "platform/VideoKit.h"

#include <memory>
#include <string>
#include <vector>

namespace kx::graphics {

namespace {

constexpr const char* kChannel = "graphics";

CVideoPlayer* g_current = nullptr;
float g_volume = 1.0f;
// The kit's manager is shared by every player; the last player to go stops its worker.
platform::IVideoManager* g_manager = nullptr;
int g_players = 0;

// Each call must be matched by one ReleaseManager: the manager is held as a raw pointer, and only
// the count decides when it is deleted. The audio factory is set once, when the manager is made.
platform::IVideoManager* AcquireManager()
{
    if (!g_manager) {
        g_manager = platform::CreateVideoManager(1).release();
        g_manager->SetAudioInterfaceFactory(std::make_unique<CKitAudioInterfaceFactory>());
    }
    ++g_players;
    return g_manager;
}

void ReleaseManager()
{
    // With two players the count goes from 2 to 1 and the manager stays; from 1 to 0 it is
    // deleted, and a later player makes a new one.
    if (--g_players == 0) {
        delete g_manager;
        g_manager = nullptr;
    }
}

// A null clip is accepted, because a player without a second video passes its empty alpha clip
// here too.
void SetClipPaused(platform::IVideoClip* clip, bool pause)
{
    if (!clip)
        return;
    if (pause)
        clip->GetTimer()->Pause();
    else
        clip->GetTimer()->Play();
}

} // namespace

CVideoPlayer::CVideoPlayer(core::CGroupTimer* group)
{
    m_timer = core::CTimeManager::Instance().AttachTimer(group);
    m_manager = AcquireManager();
    g_current = this;
}

CVideoPlayer::~CVideoPlayer()
{
    if (g_current == this)
        g_current = nullptr;
    // Clips are destroyed through the manager, so this must come before ReleaseManager, which may
    // delete it.
    Unload();
    if (core::CTimer* timer = Timer())
        timer->Destroy();
    m_texture = CTexture();
    ReleaseManager();
}

void CVideoPlayer::Unload()
{
    m_manager->DestroyVideoClip(m_clip);
    m_manager->DestroyVideoClip(m_alphaClip);
    m_clip = m_alphaClip = nullptr;
    // Gives back the reference that MakeSurface took, and only then asks the texture manager to
    // clear out unused surfaces.
    if (m_surface) {
        m_surface->FreeBuffer();
        m_texture = CTexture();
        m_surface->DropRef();
        m_surface = nullptr;
        core::CTextureManager::Instance().RemoveUnusedSurfaces();
    }
    m_packedAlpha = false;
}

// Returns null when the file cannot be fetched, after logging it. On success the clip takes over
// the data source, and the player must later destroy the clip through the manager.
platform::IVideoClip* CVideoPlayer::OpenClip(std::string_view path)
{
    auto source = std::make_unique<CMemMapDataSource>();
    if (!source->Fetch(path)) {
        KX_LOG(kChannel, diag::LogError, "video \"%s\" not found or empty", std::string(path).c_str());
        return nullptr;
    }
    return m_manager->CreateVideoClip(std::move(source), platform::VideoOutputMode::Bgrx, 0, false);
}

bool CVideoPlayer::MakeSurface(int width, int height)
{
    m_surface = core::CTextureManager::Instance().CreateSurface(uint16_t(width), uint16_t(height));
    if (!m_surface) {
        KX_LOG(kChannel, diag::LogError, "video: no surface of %dx%d", width, height);
        return false;
    }
    // Transparent black until the first frame arrives.
    const std::vector<uint32_t> zeros(size_t(width) * size_t(height), 0u);
    m_surface->UploadPixels(zeros.data());
    m_texture = CTexture(m_surface, 0, 0);
    // The player's own reference, dropped again in Unload.
    m_surface->AddRef();
    return true;
}

// The old video goes first, so a failed load leaves the player empty rather than still showing the
// previous one.
bool CVideoPlayer::LoadFromFile(std::string_view path)
{
    Unload();
    m_clip = OpenClip(path);
    if (!m_clip)
        return false;
    if (!MakeSurface(m_clip->GetWidth(), m_clip->GetHeight())) {
        Unload();
        return false;
    }
    return true;
}

// The surface takes its size from the colour clip alone. The alpha clip's size is not compared
// here; TakeFrame checks the pixel counts of each pair instead.
bool CVideoPlayer::LoadFromFile(std::string_view path, std::string_view alphaPath)
{
    if (!LoadFromFile(path))
        return false;
    m_alphaClip = OpenClip(alphaPath);
    if (!m_alphaClip) {
        Unload();
        return false;
    }
    return true;
}

bool CVideoPlayer::LoadFromFileAlpha(std::string_view path)
{
    Unload();
    m_clip = OpenClip(path);
    if (!m_clip)
        return false;
    // The surface covers only the upper half: a clip of 640x960 gives a surface of 640x480. A
    // height below 2 would halve to nothing.
    if (m_clip->GetHeight() < 2 || !MakeSurface(m_clip->GetWidth(), m_clip->GetHeight() / 2)) {
        Unload();
        return false;
    }
    // Set only now, because Unload clears it.
    m_packedAlpha = true;
    return true;
}

core::CTimer* CVideoPlayer::Timer() const { return m_timer.Get(); }

void CVideoPlayer::Update()
{
    const core::CTimer* timer = Timer();
    Advance(timer ? timer->GetFrameDelta() : 0);
}

void CVideoPlayer::Advance(uint32_t milliseconds)
{
    // Only this player's clips move: another player sharing the kit keeps its own pace.
    m_manager->UpdateClip(m_clip, float(milliseconds) / 1000.0f);
    // The kit counts in seconds: a delta of 16 ms arrives as 0.016.
    m_manager->UpdateClip(m_alphaClip, float(milliseconds) / 1000.0f);
    TakeFrame();
}

bool CVideoPlayer::TakeFrame()
{
    if (!m_surface || !m_clip)
        return false;
    // This points at the queued frame, so PopFrame comes only after the pixels have been used.
    // With no colour frame ready the alpha queue is left alone as well.
    const platform::VideoFrame* frame = m_clip->GetNextFrame();
    if (!frame)
        return false;
    const size_t count = size_t(m_surface->GetWidth()) * m_surface->GetHeight();
    bool uploaded = false;
    if (m_alphaClip) {
        const platform::VideoFrame* alpha = m_alphaClip->GetNextFrame();
        if (alpha && alpha->pixels.size() >= count && frame->pixels.size() >= count)
            uploaded = CommitWithAlpha(frame->pixels.data(), alpha->pixels.data());
        if (alpha)
            m_alphaClip->PopFrame();
    } else if (m_packedAlpha) {
        // Rows follow each other, so the lower half starts right after count pixels: at pixel
        // 307200 for a surface of 640x480.
        if (frame->pixels.size() >= 2 * count)
            uploaded = CommitWithAlpha(frame->pixels.data(), frame->pixels.data() + count);
    } else {
        uploaded = m_surface->UploadPixels(frame->pixels.data());
    }
    // A colour frame whose alpha frame is not ready yet is dropped.
    m_clip->PopFrame();
    return uploaded;
}

bool CVideoPlayer::CommitWithAlpha(const uint32_t* colour, const uint32_t* alpha)
{
    // The buffer is made for the first frame with alpha and kept until Unload; IsTransparent reads
    // it between frames.
    if (!m_surface->GetPixels())
        m_surface->CreateBuffer();
    uint32_t* out = m_surface->GetPixels();
    if (!out)
        return false;
    // The alpha video's red byte becomes the alpha byte.
    const size_t count = size_t(m_surface->GetWidth()) * m_surface->GetHeight();
    // Colour 0x00123456 with alpha pixel 0x00800000 gives 0x80123456.
    for (size_t i = 0; i < count; ++i)
        out[i] = (colour[i] & 0x00FFFFFFu) | ((alpha[i] & 0x00FF0000u) << 8);
    m_surface->Commit();
    return true;
}

void CVideoPlayer::Draw(CRenderer& renderer, float x, float y)
{
    Draw(renderer, x, y, float(GetWidth()), float(GetHeight()));
}

void CVideoPlayer::Draw(CRenderer& renderer, float x, float y, float width, float height)
{
    if (m_surface && m_clip)
        renderer.RenderTexture(&m_texture, misc::Rect<float>(x, y, width, height), 0u, Color());
}

int CVideoPlayer::GetWidth() const { return m_clip ? m_clip->GetWidth() : 0; }

int CVideoPlayer::GetHeight() const
{
    if (!m_clip)
        return 0;
    // Matches the surface's height, so the default Draw does not stretch a packed video to twice
    // its height.
    return m_packedAlpha ? m_clip->GetHeight() / 2 : m_clip->GetHeight();
}

float CVideoPlayer::GetTime() const { return m_clip ? m_clip->GetTimePosition() * 1000.0f : 0.0f; }

float CVideoPlayer::GetDuration() const { return m_clip ? m_clip->GetDuration() * 1000.0f : 0.0f; }

// Only an alpha of exactly 0 counts as transparent. An opaque video, a point outside the picture
// and a video with no frame merged yet all answer false.
bool CVideoPlayer::IsTransparent(int x, int y) const
{
    if (!m_clip || (!m_alphaClip && !m_packedAlpha) || !m_surface || !m_surface->GetPixels())
        return false;
    if (x < 0 || y < 0 || x >= m_surface->GetWidth() || y >= m_surface->GetHeight())
        return false;
    return (m_surface->GetPixels()[size_t(y) * m_surface->GetWidth() + x] >> 24) == 0;
}

// Stops the timers of the clips themselves; the player's own timer is not touched and goes on
// giving deltas to Update.
void CVideoPlayer::PauseCurrentVideo()
{
    if (g_current) {
        SetClipPaused(g_current->m_clip, true);
        SetClipPaused(g_current->m_alphaClip, true);
    }
}

void CVideoPlayer::ResumeCurrentVideo()
{
    if (g_current) {
        SetClipPaused(g_current->m_clip, false);
        SetClipPaused(g_current->m_alphaClip, false);
    }
}

void CVideoPlayer::SetVideoVolume(float volume) { g_volume = volume; }

float CVideoPlayer::GetVideoVolume() { return g_volume; }

CVideoPlayer* CVideoPlayer::GetCurrent() { return g_current; }

} // namespace kx::graphics
