/*
 * Stands in for the renderer and services that an application takes at construction. The renderer
 * answers queries from public fields that tests may set beforehand, and counts or stores some of
 * the requests it gets. The services turn requests into a list of words, which shows the order of
 * calls across different managers. The fixture wires both into an application and keeps plain
 * pointers to them, so a test can drive the application and then inspect what arrived.
 */
#pragma once
// Test doubles for the framework application: a platform layer without a display, a recording renderer and
// recording managers. They keep what the application asked of them so the tests can check it.

#include "core/Application.h"
#include "tests/support/core/FakeSystemIntegration.h"

#include <string>
#include <vector>

namespace kx::test {

class CRecordingRenderer : public core::CRendererPort {
public:
    struct Fill {
        misc::FloatRect rect;
        uint32_t argb;
    };
    void EnumerateResolutions() override { ++enumerations; }
    std::vector<core::DisplayMode> GetAvailableResolutions() const override { return modes; }
    uint32_t GetWidth() const override { return width; }
    uint32_t GetHeight() const override { return height; }
    bool Is32BPP() const override { return is32; }
    bool IsFullscreen() const override { return fullScreen; }
    void SetKeepAspect(bool keep) override { keepAspect = keep; }
    bool GetKeepAspect() const override { return keepAspect; }
    // Kept apart from width and height: InitWindow changes the window size only, and this changes
    // the source size only.
    void SetSourceResolution(uint32_t w, uint32_t h) override { sourceWidth = w, sourceHeight = h; }
    void GetSourceResolution(uint32_t& w, uint32_t& h) const override { w = sourceWidth, h = sourceHeight; }
    misc::FloatRect GetActiveRect() const override { return active; }
    void GetScale(float& x, float& y) const override { x = scaleX, y = scaleY; }
    // Takes the requested mode as it is and reports success, so the getters return these values
    // from then on.
    bool InitWindow(bool fs, bool is32Bit, uint32_t w, uint32_t h) override
    {
        fullScreen = fs, is32 = is32Bit, width = w, height = h;
        return true;
    }
    void PrepareWindowedSwitch(uint32_t, uint32_t) override { ++windowedSwitches; }
    void ReleaseDeviceResources(bool) override { ++releases; }
    // Mode changes leave no trace here: neither the request nor its application alters the stored
    // mode or a counter.
    void RequestModeChange(bool) override {}
    void ApplyPendingModeChange() override {}
    bool BeginScene() override
    {
        ++scenes;
        return true;
    }
    bool EndScene() override { return true; }
    // Fills accumulate over scenes, because BeginScene does not clear them; a test that wants one
    // scene's fills must clear the list itself.
    void FillRect(const misc::FloatRect& rect, uint32_t argb) override { fills.push_back({rect, argb}); }

    std::vector<core::DisplayMode> modes;
    uint32_t width = 0, height = 0, sourceWidth = 1024, sourceHeight = 768;
    bool is32 = true, fullScreen = false, keepAspect = true;
    // Not derived from the window size, so a test that depends on the active area or the scale
    // sets it by hand.
    misc::FloatRect active;
    float scaleX = 1, scaleY = 1;
    int enumerations = 0, windowedSwitches = 0, releases = 0, scenes = 0;
    std::vector<Fill> fills;
};

// Records every manager call as one word, in order.
class CRecordingServices : public core::CApplicationServices {
public:
    void PauseTime() override { calls.push_back("PauseTime"); }
    void ResumeTime() override { calls.push_back("ResumeTime"); }
    // The flag is folded into the word, so true records PauseSounds and false ResumeSounds.
    void PauseAllSounds(bool pause) override { calls.push_back(pause ? "PauseSounds" : "ResumeSounds"); }
    void PauseCurrentVideo() override { calls.push_back("PauseVideo"); }
    void ResumeCurrentVideo() override { calls.push_back("ResumeVideo"); }
    void PauseAllMovies(bool pause) override { calls.push_back(pause ? "PauseMovies" : "ResumeMovies"); }
    void ReleaseMouseCapture() override { calls.push_back("ReleaseCapture"); }
    void StopFrameLimiter() override { calls.push_back("StopLimiter"); }
    void ReleaseWindows() override { calls.push_back("ReleaseWindows"); }
    // A query, so it adds no word to the list. The answer stays true from StartPlayback until
    // StopPlayback, unless a test sets the field.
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
        // Keeps only the message number: message 512 is recorded as "Widgets 512", without its
        // parameters.
        calls.push_back("Widgets " + std::to_string(message.message));
    }

    // Removes and returns the calls recorded so far.
    std::vector<std::string> Take()
    {
        // The swap leaves the list empty, so the next Take returns just the calls made in between.
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    std::vector<std::string> calls;
    bool playing = false;
};

// The application under test with its doubles, which stay reachable.
struct AppFixture {
    AppFixture()
    {
        auto r = std::make_unique<CRecordingRenderer>();
        auto s = std::make_unique<CRecordingServices>();
        // The plain pointers must be taken before the moves below, which leave r and s null. They
        // own nothing and are valid only as long as the doubles live.
        renderer = r.get();
        services = s.get();
        app = std::make_unique<core::CApplication>(std::move(r), std::move(s));
        app->SetSystemIntegration(&system);
    }
    // Declared before app, so it is destroyed after it and the pointer handed to the application
    // does not dangle during its destruction.
    CFakeSystemIntegration system;
    CRecordingRenderer* renderer = nullptr;
    CRecordingServices* services = nullptr;
    std::unique_ptr<core::CApplication> app;
};

} // namespace kx::test
