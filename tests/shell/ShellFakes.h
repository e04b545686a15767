#pragma once
// Test doubles for the framework application: a platform layer without a display, a recording renderer and
// recording managers. They keep what the application asked of them so the tests can check it.

#include "core/Application.h"

#include <string>
#include <vector>

namespace kx::test {

class CFakeSystemIntegration : public core::CSystemIntegration {
public:
    void SetClient(Client* client) override { this->client = client; }
    bool Init() override { return initResult; }
    void Run() override {}
    void Stop() override { ++stops; }
    void Release() override { ++releases; }
    bool CheckSingleInstance() override { return singleInstance; }
    void RunNested() override {}
    void BreakNested() override {}
    bool CreateMainWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) override
    {
        windows.push_back({width, height, is32Bit});
        windowFullScreen = fullScreen;
        return createResult;
    }
    bool GetDesktopSize(uint32_t& width, uint32_t& height) override
    {
        width = desktopWidth, height = desktopHeight;
        return true;
    }
    core::WindowMessage& GetCurrentMessage() override { return message; }
    void DefaultWindowProc() override { ++defaults; }
    void GetClientRect(core::IntRect& rect) override { rect = {0, 0, 1024, 768}; }
    void AdjustWindowRect(core::IntRect& rect) override
    {
        rect.width += frameWidth;
        rect.height += frameHeight;
    }
    void GetWorkArea(core::IntRect& rect) override { rect = work; }
    void ScreenToClient(core::IntPoint&) override {}
    void ClientToScreen(core::IntPoint&) override {}
    void SetCursorPos(core::IntPoint) override {}
    void GetCursorPos(core::IntPoint& point) override { point = cursor; }
    void SetCursorType(uint32_t, bool) override {}
    uint32_t GetCursorType() const override { return 0; }
    void ApplyCursor(bool show) override { cursorShown.push_back(show); }
    bool IsCursorVisible() const override { return true; }
    void ShowMainWindow(int command) override { showCommands.push_back(command); }
    void GetScreenDpi(float& x, float& y) override { x = dpi, y = dpi; }
    void* GetNativeWindow() const override { return nullptr; }
    void ConfineCursor(bool confine) override { confines.push_back(confine); }
    void CaptureMouse(bool) override {}
    uint32_t GetKeyboardModifiers() const override { return modifiers; }

    // Runs one message through the application as the window procedure would.
    int64_t Send(uint32_t number, uint64_t wParam = 0, int64_t lParam = 0)
    {
        message = {};
        message.message = number;
        message.wParam = wParam;
        message.lParam = lParam;
        client->OnWindowMessage();
        return message.result;
    }

    Client* client = nullptr;
    bool initResult = true;
    bool singleInstance = true;
    bool createResult = true;
    uint32_t desktopWidth = 1920, desktopHeight = 1080;
    int32_t frameWidth = 0, frameHeight = 0;
    float dpi = 96;
    core::IntRect work {0, 0, 1920, 1040};
    core::IntPoint cursor {-1, -1};
    uint32_t modifiers = 0;
    core::WindowMessage message;
    int stops = 0, releases = 0, defaults = 0;
    bool windowFullScreen = false;
    std::vector<core::DisplayMode> windows;
    std::vector<bool> cursorShown, confines;
    std::vector<int> showCommands;
};

class CRecordingRenderer : public core::CRendererPort {
public:
    struct Fill {
        core::FloatRect rect;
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
    void SetSourceResolution(uint32_t w, uint32_t h) override { sourceWidth = w, sourceHeight = h; }
    void GetSourceResolution(uint32_t& w, uint32_t& h) const override { w = sourceWidth, h = sourceHeight; }
    core::FloatRect GetActiveRect() const override { return active; }
    void GetScale(float& x, float& y) const override { x = scaleX, y = scaleY; }
    bool InitWindow(bool fs, bool is32Bit, uint32_t w, uint32_t h) override
    {
        fullScreen = fs, is32 = is32Bit, width = w, height = h;
        return true;
    }
    void PrepareWindowedSwitch(uint32_t, uint32_t) override { ++windowedSwitches; }
    void ReleaseDeviceResources(bool) override { ++releases; }
    void RequestModeChange(bool) override {}
    void ApplyPendingModeChange() override {}
    bool BeginScene() override
    {
        ++scenes;
        return true;
    }
    bool EndScene() override { return true; }
    void FillRect(const core::FloatRect& rect, uint32_t argb) override { fills.push_back({rect, argb}); }

    std::vector<core::DisplayMode> modes;
    uint32_t width = 0, height = 0, sourceWidth = 1024, sourceHeight = 768;
    bool is32 = true, fullScreen = false, keepAspect = true;
    core::FloatRect active;
    float scaleX = 1, scaleY = 1;
    int enumerations = 0, windowedSwitches = 0, releases = 0, scenes = 0;
    std::vector<Fill> fills;
};

// Records every manager call as one word, in order.
class CRecordingServices : public core::CApplicationServices {
public:
    void PauseTime() override { calls.push_back("PauseTime"); }
    void ResumeTime() override { calls.push_back("ResumeTime"); }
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
    bool playing = false;
};

// The application under test with its doubles, which stay reachable.
struct AppFixture {
    AppFixture()
    {
        auto r = std::make_unique<CRecordingRenderer>();
        auto s = std::make_unique<CRecordingServices>();
        renderer = r.get();
        services = s.get();
        app = std::make_unique<core::CApplication>(std::move(r), std::move(s));
        app->SetSystemIntegration(&system);
    }
    CFakeSystemIntegration system;
    CRecordingRenderer* renderer = nullptr;
    CRecordingServices* services = nullptr;
    std::unique_ptr<core::CApplication> app;
};

} // namespace kx::test
