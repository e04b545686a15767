/*
 * Gives video tests a sound system that records calls as text and a renderer that runs on a
 * recording graphics device. RecordingVideoSound appends its lines and samples under one lock, and
 * tests read them through Calls and SubmittedFrames. VideoEnvironment installs its device factory,
 * opens a 640 by 480 window and begins a scene, then undoes this in its destructor. Uploaded and
 * GreyOf serve for comparing the pixels that reached a texture with the expected grey.
 */
#include "tests/support/VideoFixtures.h"

#include "tests/support/TextureFixtures.h"

#include "graphics/device/Direct3DDevice.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "graphics/texture/TextureManager.h"

#include <algorithm>
#include <cstring>

namespace kx::test {

using kx::graphics::CDirect3DDevice;

// Fractions are cut off in the record, so a volume of 0.5 shows as 0. The id "missing" plays the
// part of a sound that cannot start and returns handle 0.
uint32_t RecordingVideoSound::Play(std::string_view id, float volume, float balance, int priority, int repeat,
                                   float speed)
{
    Record("play " + std::string(id) + " " + std::to_string(int(volume)) + " " + std::to_string(int(balance)) + " " +
           std::to_string(priority) + " " + std::to_string(repeat) + " " + std::to_string(int(speed)));
    return id == "missing" ? 0 : nextHandle;
}

bool RecordingVideoSound::PauseSound(uint32_t handle, bool pause)
{
    Record(std::string(pause ? "pause " : "resume ") + std::to_string(handle));
    return true;
}

bool RecordingVideoSound::Stop(uint32_t handle, float)
{
    Record("stop " + std::to_string(handle));
    return true;
}

// Recorded in whole milliseconds, rounded: 1.25 seconds becomes 1250.
bool RecordingVideoSound::SetPosition(uint32_t handle, float seconds)
{
    Record("position " + std::to_string(handle) + " " + std::to_string(int(seconds * 1000 + 0.5f)));
    return true;
}

bool RecordingVideoSound::SetRepeatCount(uint32_t handle, int count)
{
    Record("repeat " + std::to_string(handle) + " " + std::to_string(count));
    return true;
}

void* RecordingVideoSound::OpenStream(int rate, int channels)
{
    Record("open " + std::to_string(rate) + " " + std::to_string(channels));
    // The address only serves as a non-null token; the other stream methods ignore it.
    return giveStream ? &m_stream : nullptr;
}

void RecordingVideoSound::SetStreamVolume(void*, float volume)
{
    Record("volume " + std::to_string(int(volume * 100 + 0.5f)));
}

void RecordingVideoSound::SubmitSamples(void*, const float* samples, int frames)
{
    // Record takes m_lock itself and the mutex is not recursive, so this call has to come before
    // the lock below.
    Record("submit " + std::to_string(frames));
    std::lock_guard lock(m_lock);
    // Two floats are taken per frame, whatever channel count OpenStream was given.
    submitted.insert(submitted.end(), samples, samples + frames * 2);
}

void RecordingVideoSound::Record(std::string call)
{
    std::lock_guard lock(m_lock);
    calls.push_back(std::move(call));
}

std::vector<std::string> RecordingVideoSound::Calls() const
{
    std::lock_guard lock(m_lock);
    return calls;
}

size_t RecordingVideoSound::SubmittedFrames() const
{
    std::lock_guard lock(m_lock);
    return submitted.size() / 2;
}

void RecordingVideoSound::CloseStream(void*) { Record("close"); }

// A window that exists only as numbers: its size matches what the environment passes to
// InitWindow, and its own address stands for the handle.
class VideoEnvironment::Host final : public kx::graphics::IRendererHost {
public:
    void* GetWindowHandle() override { return this; }
    bool GetClientSize(uint32_t& w, uint32_t& h) override
    {
        w = 640;
        h = 480;
        return true;
    }
    void SetViewport(const kx::misc::Rect<float>&, const kx::misc::Vector<float>&) override {}
    void GetScreenMode(uint32_t& w, uint32_t& h) override
    {
        w = 640;
        h = 480;
    }
    void ChangeScreenMode(bool, bool, uint32_t, uint32_t) override {}
};

VideoEnvironment::VideoEnvironment() : m_host(std::make_unique<Host>())
{
    // The lambda captures this, so the destructor has to clear the factory before the object goes.
    CDirect3DDevice::SetApiFactory([this](uint32_t) {
        m_api = new kx::test::CRecordingGraphicsApi;
        return m_api;
    });
    kx::core::CTextureManager::Instance().Reset();
    m_renderer = std::make_unique<kx::graphics::CRenderer>();
    m_renderer->SetHost(m_host.get());
    m_renderer->SetSourceResolution(640, 480);
    m_renderer->InitWindow(false, true, 640, 480);
    m_renderer->BeginScene();
}

// The scene is ended while the renderer still exists. The host is a member released after this
// body, so it outlives the renderer that was given its pointer.
VideoEnvironment::~VideoEnvironment()
{
    kx::graphics::IVideoSound::Set(nullptr);
    m_renderer->EndScene();
    kx::core::CTextureManager::Instance().Reset();
    m_renderer.reset();
    CDirect3DDevice::SetApiFactory({});
    CDirect3DDevice::Instance().Release(false);
}

void VideoEnvironment::Write(const std::string& name, const std::vector<uint8_t>& bytes) { WriteFile(name, bytes); }

std::vector<uint32_t> VideoEnvironment::Uploaded(const kx::graphics::CTexture& texture)
{
    const kx::graphics::CSurface* surface = texture.GetSurface();
    if (!surface || !surface->PeekDeviceTexture())
        return {};
    // The cast holds because the factory set in the constructor makes the device a recording one.
    const auto* device = static_cast<kx::test::CRecordingTexture*>(surface->PeekDeviceTexture());
    const auto& bytes = device->Bytes();
    std::vector<uint32_t> words;
    for (uint32_t y = 0; y < surface->GetHeight(); ++y) {
        for (uint32_t x = 0; x < surface->GetWidth(); ++x) {
            uint32_t word = 0;
            // Rows are stepped by the pitch, which may exceed width * 4: with a pitch of 256,
            // pixel (3, 2) is read at 524.
            std::memcpy(&word, bytes.data() + size_t(y) * size_t(device->Pitch()) + x * 4, 4);
            words.push_back(word);
        }
    }
    return words;
}

// Fixed-point video-range luma with 13 fraction bits: 16 gives 0, 126 gives 128 and 235 gives 254,
// while values outside the byte range are clamped.
int GreyOf(int y) { return std::clamp(int((1.164 * 8192 + 0.5) * (y - 16)) >> 13, 0, 255); }

} // namespace kx::test
