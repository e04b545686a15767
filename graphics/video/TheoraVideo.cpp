/*
 * Plays a colour video, with an optional second one as its alpha, into a surface. Advance only
 * moves the clock and marks a picture as due; Draw converts and uploads the picture already
 * decoded, then decodes ahead to the first one not older than the clock. When the colour video
 * ends, the decoders are dropped, or with looping kept and restarted by SeekTo. Any step that
 * takes frames can therefore unload the video, and m_loaded must be checked before the decoders
 * are used again.
 */
#include "graphics/video/TheoraVideo.h"

#include "core/diag/Logger.h"
#include "core/time/TimeManager.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/video/VideoSound.h"
#include "platform/VideoKit.h"

#include <string>

namespace kx::graphics {

namespace {
constexpr const char* kChannel = "graphics";
constexpr float kKeep = -2.0f;
} // namespace

// The stream is created on the source, so the source is declared first and destroyed last.
// Decoders are held by pointer, which keeps the source's address fixed while the list grows.
struct CTheoraVideo::Decoder {
    CMemMapDataSource source;
    std::unique_ptr<platform::IVideoPictureStream> stream;
};

CTheoraVideo::CTheoraVideo(int decoderCount) : m_decoderCount(decoderCount) {}

CTheoraVideo::~CTheoraVideo() { Release(); }

bool CTheoraVideo::LoadDecoder(Decoder& decoder, std::string_view path)
{
    if (!decoder.source.Fetch(path)) {
        KX_LOG(kChannel, diag::LogError, "video \"%s\" not found or empty", std::string(path).c_str());
        return false;
    }
    decoder.stream = platform::CreatePictureStream(decoder.source);
    std::string error;
    if (!decoder.stream->Open(error)) {
        KX_LOG(kChannel, diag::LogError, "video \"%s\" refused: %s", std::string(path).c_str(), error.c_str());
        return false;
    }
    return true;
}

// The first path is the colour video and a second one the alpha. The first picture is decoded
// here, so a file without usable pictures fails at load and not while playing.
bool CTheoraVideo::LoadFiles(std::initializer_list<std::string_view> paths)
{
    // A player that already holds a video lets it go first, surface included, so a new size gets its own.
    Release();
    for (std::string_view path : paths) {
        m_decoders.push_back(std::make_unique<Decoder>());
        if (!LoadDecoder(*m_decoders.back(), path)) {
            ReleaseState();
            return false;
        }
    }
    platform::IVideoPictureStream& colour = *m_decoders[0]->stream;
    int64_t lastFrame = -1;
    // The last frame is shown for its full length too: a last time of 960 ms with frames of 40 ms
    // gives 1000, and last frame 24 gives a count of 25.
    m_duration = colour.ScanLastPage(lastFrame) + colour.FrameLengthMs();
    m_frameCount = uint32_t(lastFrame + 1);
    m_time = 0;
    m_ended = false;
    // A file whose headers parse but whose pictures are cut off ends on the first frame, and the end lets
    // the decoders go: the name for the log line is taken while they are still here.
    const std::string colourPath = m_decoders[0]->source.GetPath();
    if (!TakeNextFrame() || !Convert()) {
        KX_LOG(kChannel, diag::LogError, "video \"%s\": no picture could be decoded%s", colourPath.c_str(),
               m_decoderCount > 1 ? " (or the colour and alpha videos differ in size)" : "");
        ReleaseState();
        // Reaching the end during the attempt sets this flag and ReleaseState leaves it alone, so
        // it is cleared here.
        m_ended = false;
        return false;
    }
    m_loaded = true;
    // The first picture is already decoded, so the first Draw uploads it without waiting for the
    // clock.
    m_frameDue = true;
    if (!m_surface) {
        m_surface =
            core::CTextureManager::Instance().CreateSurface(uint16_t(colour.Width()), uint16_t(colour.Height()));
        if (!m_surface) {
            // Logged before ReleaseState, because colour refers to a stream that it destroys.
            KX_LOG(kChannel, diag::LogError, "video \"%s\": no surface of %dx%d", colourPath.c_str(), colour.Width(),
                   colour.Height());
            ReleaseState();
            return false;
        }
        m_texture = CTexture(m_surface, 0, 0);
    }
    return true;
}

// Drops the sound, decoders and pixels but keeps the surface, texture and m_ended. TakeNextFrame
// calls it at the end of a video that does not loop.
void CTheoraVideo::ReleaseState()
{
    if (m_sound) {
        if (IVideoSound* sound = IVideoSound::Get())
            sound->Stop(m_sound, 0.0f);
        m_sound = 0;
    }
    m_decoders.clear();
    m_pixels = {};
    m_loaded = false;
    m_frameDue = false;
}

void CTheoraVideo::Release()
{
    ReleaseState();
    if (m_surface) {
        // The texture lets go of the surface before unused surfaces are removed.
        m_texture = CTexture();
        m_surface = nullptr;
        core::CTextureManager::Instance().RemoveUnusedSurfaces();
    }
}

bool CTheoraVideo::AttachSound(std::string_view soundId)
{
    IVideoSound* sound = IVideoSound::Get();
    if (!m_loaded || !sound)
        return false;
    if (m_sound)
        sound->Stop(m_sound, 0.0f);
    m_sound = sound->Play(soundId, kKeep, kKeep, -2, m_loop ? -1 : 1, kKeep);
    // A sound attached while the video is paused must wait for the Resume that brings the count to
    // 0.
    if (m_sound && m_pauseCount > 0)
        sound->PauseSound(m_sound, true);
    return m_sound != 0;
}

uint32_t CTheoraVideo::GetDecodedFrameTime() const
{
    return m_decoders.empty() ? 0 : m_decoders[0]->stream->FrameTimeMs();
}

// Steps each decoder by one frame so that colour and alpha stay paired. Returns false at the
// colour video's end, after which the decoders are gone unless looping is on.
bool CTheoraVideo::TakeNextFrame()
{
    for (size_t i = 0; i < m_decoders.size(); ++i) {
        const platform::IVideoPictureStream::Step step = m_decoders[i]->stream->NextFrame();
        // The alpha video's end is of no concern: the colour video decides.
        if (i == 0 && step == platform::IVideoPictureStream::Step::End) {
            if (!m_loop)
                ReleaseState();
            m_ended = true;
            return false;
        }
    }
    return true;
}

void CTheoraVideo::TakeFramesUntil(uint32_t time)
{
    // m_ended is tested first, because after an end without looping there is no decoder left to
    // ask.
    while (!m_ended && (m_decoders[0]->stream->FrameIndex() < 0 || GetDecodedFrameTime() < time)) {
        if (!TakeNextFrame())
            break;
    }
}

bool CTheoraVideo::Convert()
{
    platform::YuvFrame colour;
    if (m_decoders.empty() || !m_decoders[0]->stream->GetFrame(colour))
        return false;
    if (m_decoderCount > 1) {
        platform::YuvFrame alpha;
        // The two pictures are combined pixel by pixel, so differing sizes are refused.
        if (!m_decoders[1]->stream->GetFrame(alpha) || alpha.width != colour.width || alpha.height != colour.height)
            return false;
        m_pixels.resize(size_t(colour.width) * size_t(colour.height));
        platform::ConvertPicture(colour, alpha, m_pixels.data());
        return true;
    }
    m_pixels.resize(size_t(colour.width) * size_t(colour.height));
    platform::ConvertPicture(colour, m_pixels.data());
    return true;
}

void CTheoraVideo::Update() { Advance(core::CTimeManager::Instance().GetFrameDelta()); }

void CTheoraVideo::Advance(uint32_t milliseconds)
{
    m_lastDelta = milliseconds;
    if (m_pauseCount != 0 || !m_loaded)
        return;
    m_time += milliseconds;
    // The decoded picture waits until the clock has passed its time.
    if (m_time > GetDecodedFrameTime() && !m_ended)
        m_frameDue = true;
}

void CTheoraVideo::Draw(CRenderer& renderer, float x, float y) { Draw(renderer, x, y, -1, -1); }

void CTheoraVideo::Draw(CRenderer& renderer, float x, float y, float width, float height)
{
    if (!m_loaded)
        return;
    if (m_frameDue) {
        // Shows the waiting picture before decoding further. With frames every 40 ms, frame 80
        // waiting and the clock at 130, frame 80 is uploaded, 120 is passed over and 160 waits
        // next.
        if (Convert() && m_surface)
            m_surface->UploadPixels(m_pixels.data());
        // Frames that fell behind the clock are decoded but neither converted nor uploaded.
        TakeFramesUntil(m_time);
        // Cleared before the loop restart, since SeekTo sets it again for the first picture of the
        // new round.
        m_frameDue = false;
        if (m_loop && m_ended)
            SeekTo(m_duration ? m_lastDelta % m_duration : 0, true);
    }
    if (!m_surface)
        return;
    // A negative width or height stands for the surface's own.
    if (width < 0)
        width = m_surface->GetWidth();
    if (height < 0)
        height = m_surface->GetHeight();
    renderer.RenderTexture(&m_texture, misc::Rect<float>(x, y, width, height), 0u, Color());
}

void CTheoraVideo::Pause()
{
    // Pauses nest, and only the first one touches the sound; the matching last Resume starts it
    // again.
    if (++m_pauseCount == 1 && m_sound)
        if (IVideoSound* sound = IVideoSound::Get())
            sound->PauseSound(m_sound, true);
}

void CTheoraVideo::Resume()
{
    if (m_pauseCount == 0)
        return;
    if (--m_pauseCount == 0 && m_sound)
        if (IVideoSound* sound = IVideoSound::Get())
            sound->PauseSound(m_sound, false);
}

void CTheoraVideo::MoveToTime(uint32_t t)
{
    if (!m_loaded || t > m_duration || t == m_time)
        return;
    // Frames are taken forwards only, so just a move back in time needs the decoders restarted.
    SeekTo(t, t < m_time);
}

void CTheoraVideo::SeekTo(uint32_t t, bool rewind)
{
    if (m_sound)
        if (IVideoSound* sound = IVideoSound::Get())
            sound->SetPosition(m_sound, float(t) / 1000.0f);
    // Cleared before taking frames, because TakeFramesUntil does nothing while it is set.
    m_ended = false;
    if (rewind) {
        for (auto& decoder : m_decoders)
            decoder->stream->Restart();
    }
    m_time = t;
    TakeFramesUntil(t);
    if (!m_loaded)
        return; // the video ran out while seeking
    m_frameDue = true;
    m_ended = false;
}

int CTheoraVideo::GetWidth() const
{
    // The surface outlives the decoders, so the size is still known after the video has ended.
    if (m_surface)
        return m_surface->GetWidth();
    return m_loaded ? m_decoders[0]->stream->Width() : 0;
}

int CTheoraVideo::GetHeight() const
{
    if (m_surface)
        return m_surface->GetHeight();
    return m_loaded ? m_decoders[0]->stream->Height() : 0;
}

void CTheoraVideo::CycleAfterEnd(bool loop)
{
    // Takes effect when the end is next reached; a sound already playing gets the matching repeat
    // count at once.
    m_loop = loop;
    if (m_sound)
        if (IVideoSound* sound = IVideoSound::Get())
            sound->SetRepeatCount(m_sound, loop ? -1 : 1);
}

} // namespace kx::graphics
