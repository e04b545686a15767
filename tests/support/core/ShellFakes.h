#pragma once
// Test doubles for the framework application: a platform layer without a display, a recording renderer and
// recording managers. They keep what the application asked of them so the tests can check it.

#include "core/Application.h"
#include "tests/support/core/FakeSystemIntegration.h"
#include "tests/support/core/RecordingRenderer.h"

#include <string>
#include <vector>

namespace kx::test {

// Records every manager call as one word, in order.
class CRecordingServices : public core::CApplicationServices {
public:
    void PauseTime() override { calls.push_back("PauseTime"); }
    void ResumeTime() override { calls.push_back("ResumeTime"); }
    // Counted apart from the calls: every frame makes one.
    void UpdateTime() override
    {
        ++timeUpdates;
        core::CApplicationServices::UpdateTime();
    }
    void PauseAllSounds(bool pause) override { calls.push_back(pause ? "PauseSounds" : "ResumeSounds"); }
    void PauseCurrentVideo() override { calls.push_back("PauseVideo"); }
    void ResumeCurrentVideo() override { calls.push_back("ResumeVideo"); }
    void PauseAllMovies(bool pause) override { calls.push_back(pause ? "PauseMovies" : "ResumeMovies"); }
    void ReleaseMouseCapture() override { calls.push_back("ReleaseCapture"); }
    void StopFrameLimiter() override { calls.push_back("StopLimiter"); }
    void ReleaseWindows() override { calls.push_back("ReleaseWindows"); }
    bool IsPlaybackPlaying() override { return playing; }
    void StartPlayback(const std::string& file) override
    {
        playing = true;
        calls.push_back("StartPlayback " + file);
    }
    void StopPlayback() override
    {
        playing = false;
        calls.push_back("StopPlayback");
    }
    void HandleWindowMessage(const core::WindowMessage& message) override
    {
        calls.push_back("Widgets " + std::to_string(message.message));
    }

    // Removes and returns the calls recorded so far.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    int timeUpdates = 0;
    bool playing = false;
};

// The application under test with its doubles, which stay reachable.
// Serves "game.xml" from memory while it lives.
struct GameXml {
    explicit GameXml(std::string body)
    {
        const std::string text = body.empty() ? body : "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body;
        core::CSettings::SetContentReader([text](const std::string& path, std::string& bytes) {
            if (path != "game.xml")
                return false;
            bytes = text;
            return true;
        });
    }
    ~GameXml() { core::CSettings::SetContentReader(nullptr); }
};

struct AppFixture {
    AppFixture()
    {
        auto r = std::make_unique<CRecordingRenderer>();
        auto s = std::make_unique<CRecordingServices>();
        renderer = r.get();
        services = s.get();
        // A game needs both names for its data folder.
        GameXml named(R"(<game><settings company="Kx" product="Shell"/></game>)");
        app = std::make_unique<core::CApplication>(std::move(r), std::move(s));
        app->SetSystemIntegration(&system);
    }
    CFakeSystemIntegration system;
    CRecordingRenderer* renderer = nullptr;
    CRecordingServices* services = nullptr;
    std::unique_ptr<core::CApplication> app;
};

} // namespace kx::test
