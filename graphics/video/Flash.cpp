/*
 * Plays a movie through the platform's control and keeps its sound in the same state: playing,
 * paused or stopped. Loading stops the old movie, starts the new one and replaces the texture and
 * surface; GetTexture has the control paint into that surface on request. The owner must call
 * Update regularly, since that is where a movie that ended by itself is noticed. Live objects
 * register in g_movies so that they can all be paused together.
 */
#include "graphics/video/Flash.h"

#include "graphics/texture/Surface.h"
#include "graphics/texture/TextureManager.h"
#include "graphics/video/VideoSound.h"
#include "platform/FlashControl.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kx::graphics {

namespace {

std::vector<CFlash*> g_movies;
std::unique_ptr<platform::IFlashControl> (*g_factory)() = nullptr;

// Reads an optional sign and the digits after it, and ignores the rest: "-12abc" gives -12, and
// text without leading digits gives 0.
int LeadingInteger(const std::u16string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 1000000000; ++i)
        value = value * 10 + (text[i] - u'0');
    return int(negative ? -value : value);
}

std::u16string ToText(int value)
{
    // Decimal digits and the minus sign are ASCII, so each char widens to the same UTF-16 unit.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

CFlash::CFlash(const std::u16string& moviePath, int width, int height, const std::string& soundName)
{
    m_control = g_factory ? g_factory() : platform::CreateFlashControl();
    g_movies.push_back(this);
    LoadMovie(moviePath, width, height, soundName);
}

CFlash::~CFlash()
{
    // The texture refers to the surface, so it goes before the manager is asked to remove unused
    // surfaces.
    m_texture.reset();
    if (m_surface)
        core::CTextureManager::Instance().RemoveUnusedSurfaces();
    std::erase(g_movies, this);
}

void CFlash::SetControlFactory(std::unique_ptr<platform::IFlashControl> (*factory)()) { g_factory = factory; }

void CFlash::LoadMovie(const std::u16string& path, int width, int height, const std::string& soundName)
{
    if (!m_control || path.empty())
        return;
    std::filesystem::path file(path);
    if (file.is_relative())
        file = std::filesystem::current_path() / file;
    // Play acts only on a stopped movie, so the old one is stopped first. If the load then fails,
    // the object stays stopped with its earlier size, sound name and texture.
    Stop();
    if (!m_control->LoadMovie(file.u16string()))
        return;
    m_size = {width, height};
    // Must be set before Play, which starts the sound by this name.
    m_soundName = soundName;
    Play();
    m_texture.reset();
    m_surface = nullptr;
    core::CTextureManager::Instance().RemoveUnusedSurfaces();
    // Without a positive size there is no surface; the texture is still made, but GetTexture draws
    // nothing into it.
    if (width > 0 && height > 0)
        m_surface = core::CTextureManager::Instance().CreateSurface(uint16_t(width), uint16_t(height));
    m_texture = std::make_unique<CTexture>(m_surface, width, height);
    m_control->SetRect(width, height);
}

// Starts from the stopped state only and clears the pause count; a paused movie continues through
// Resume.
void CFlash::Play()
{
    if (!m_control || m_state != StateStopped)
        return;
    m_pauseCount = 0;
    m_control->Play();
    if (IVideoSound* sound = IVideoSound::Get(); sound && !m_soundName.empty())
        m_sound = sound->Play(m_soundName, -2.0f, -2.0f, -2, -2, -2.0f);
    m_state = StatePlaying;
}

void CFlash::Pause()
{
    // Counted in every state, so nested pauses need as many resumes: after two pauses the first
    // Resume leaves 1 and returns, the second reaches 0 and plays.
    ++m_pauseCount;
    if (m_state != StatePlaying)
        return;
    // No null test is needed, because the playing state is entered only through Play or Resume
    // with a control present.
    m_control->StopPlay();
    if (IVideoSound* sound = IVideoSound::Get(); sound && m_sound)
        sound->PauseSound(m_sound, true);
    m_state = StatePaused;
}

void CFlash::Resume()
{
    if (--m_pauseCount >= 1)
        return;
    // A Resume without a matching Pause would leave -1 and swallow the next Pause's count, so it
    // is brought back to 0.
    m_pauseCount = 0;
    if (m_state != StatePaused)
        return;
    m_control->Play();
    if (IVideoSound* sound = IVideoSound::Get(); sound && m_sound)
        sound->PauseSound(m_sound, false);
    m_state = StatePlaying;
}

void CFlash::Stop()
{
    if (!m_control || m_state == StateStopped)
        return;
    m_control->GotoFrame(0);
    m_control->StopPlay();
    if (IVideoSound* sound = IVideoSound::Get(); sound && m_sound)
        sound->Stop(m_sound, 0.0f);
    m_sound = 0;
    m_state = StateStopped;
}

void CFlash::Update()
{
    // The control stopped by itself, so Stop rewinds the movie, ends its sound and lets Play work
    // again.
    if (m_state == StatePlaying && !m_control->IsPlaying())
        Stop();
}

CTexture* CFlash::GetTexture(bool render)
{
    if (render && m_texture && m_control && m_surface) {
        // The buffer is made at the first drawing and reused as long as the surface keeps it.
        if (!m_surface->GetPixels())
            m_surface->CreateBuffer();
        if (uint32_t* pixels = m_surface->GetPixels()) {
            m_control->Draw(pixels, m_surface->GetWidth(), m_surface->GetHeight());
            m_surface->Commit();
        }
    }
    return m_texture.get();
}

void CFlash::SetVariable(const std::u16string& name, const std::u16string& value)
{
    if (m_control)
        m_control->SetVariable(name, value);
}

std::u16string CFlash::GetVariable(const std::u16string& name)
{
    return m_control ? m_control->GetVariable(name) : std::u16string();
}

void CFlash::PauseAllMovies(bool pause)
{
    // Iterates over a copy, so a change to g_movies during the calls does not invalidate the
    // iterators.
    const std::vector<CFlash*> movies = g_movies;
    for (CFlash* movie : movies) {
        if (pause)
            movie->Pause();
        else
            movie->Resume();
        // The count lives in the movie as text: a pause turns "1" into "2", and an empty value
        // counts as 0.
        const int count = LeadingInteger(movie->GetVariable(u"pause_count"));
        movie->SetVariable(u"pause_count", ToText(pause ? count + 1 : count - 1));
    }
}

} // namespace kx::graphics
