#pragma once
// What the video tests share: a renderer on the recording device (so the texture manager can make surfaces),
// a working folder for the video files, a recording stand-in for the sound system and the grey level that a
// flat luma value converts to.

#include "graphics/Renderer.h"
#include "graphics/video/VideoSound.h"
#include "tests/support/RecordingGraphicsApi.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kx::test {

// Samples arrive from the kit's worker thread: every record is taken under one lock.
class RecordingVideoSound final : public kx::graphics::IVideoSound {
public:
    uint32_t Play(std::string_view id, float volume, float balance, int priority, int repeat, float speed) override;
    bool PauseSound(uint32_t handle, bool pause) override;
    bool Stop(uint32_t handle, float fade) override;
    bool SetPosition(uint32_t handle, float seconds) override;
    bool SetRepeatCount(uint32_t handle, int count) override;
    void* OpenStream(int rate, int channels) override;
    void SetStreamVolume(void* stream, float volume) override;
    void SubmitSamples(void* stream, const float* samples, int frames) override;
    double GetStreamPosition(void* stream) override { return position; }
    void CloseStream(void* stream) override;

    // Copies taken under the lock.
    std::vector<std::string> Calls() const;
    size_t SubmittedFrames() const;

    std::vector<std::string> calls;
    std::vector<float> submitted;
    uint32_t nextHandle = 7;
    bool giveStream = false;
    double position = 0;

private:
    void Record(std::string call);
    mutable std::mutex m_lock;
    int m_stream = 0;
};

class VideoEnvironment {
public:
    VideoEnvironment();
    ~VideoEnvironment();
    kx::graphics::CRenderer& Renderer() { return *m_renderer; }
    kx::test::CRecordingDevice& Device() { return *m_api->Device(); }
    // Writes bytes as a file of the working folder.
    static void Write(const std::string& name, const std::vector<uint8_t>& bytes);
    // The 32-bit pixels last uploaded into the device texture of a surface.
    static std::vector<uint32_t> Uploaded(const kx::graphics::CTexture& texture);

private:
    class Host;
    kx::test::CRecordingGraphicsApi* m_api = nullptr;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<kx::graphics::CRenderer> m_renderer;
};

// The grey that luma y gives with neutral chroma (each colour byte).
int GreyOf(int y);

} // namespace kx::test
