#pragma once
// A platform layer without a display for every test that needs one: it records what the application, the widget
// toolkit and the cursor manager ask of it, converts screen and client points through a window origin, and runs
// its nested loop by calling `pump` until the loop is broken.

#include "core/ScreenMode.h"
#include "platform/SystemIntegration.h"

#include <functional>
#include <vector>

namespace kx::test {

class CFakeSystemIntegration : public core::CSystemIntegration {
public:
    using IntVec = misc::Vector<int>;

    void SetClient(Client* c) override { client = c; }
    bool Init() override { return initResult; }
    void Run() override {}
    void Stop() override { ++stops; }
    void Release() override { ++releases; }
    bool CheckSingleInstance() override { return singleInstance; }
    void RunNested() override
    {
        ++loopsRun;
        m_break = false;
        for (int pass = 0; pass < 1000 && !m_break; ++pass)
            if (pump)
                pump();
        m_break = false;
    }
    void BreakNested() override { m_break = true; }
    bool CreateMainWindow(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) override
    {
        windows.push_back({width, height, is32Bit});
        windowFullScreen = fullScreen;
        // As a window system does: the client area takes the new size, at the corner of the screen in full screen.
        if (placesWindows) {
            clientRect = {0, 0, int(width), int(height)};
            windowOrigin = fullScreen ? IntVec{0, 0} : windowedOrigin;
        }
        return createResult;
    }
    bool GetDesktopSize(uint32_t& width, uint32_t& height) override
    {
        width = desktopWidth, height = desktopHeight;
        return true;
    }
    core::WindowMessage& GetCurrentMessage() override { return message; }
    void DefaultWindowProc() override { ++defaults; }
    void GetClientRect(misc::Rect<int>& rect) override { rect = clientRect; }
    void AdjustWindowRect(misc::Rect<int>& rect) override
    {
        rect.Width += frameWidth;
        rect.Height += frameHeight;
    }
    void GetWorkArea(misc::Rect<int>& rect) override { rect = work; }
    void ScreenToClient(IntVec& p) override { p = {p.X - windowOrigin.X, p.Y - windowOrigin.Y}; }
    void ClientToScreen(IntVec& p) override { p = {p.X + windowOrigin.X, p.Y + windowOrigin.Y}; }
    void SetCursorPos(IntVec p) override { cursorSets.push_back(p); }
    void GetCursorPos(IntVec& p) override { p = cursor; }
    void SetCursorType(uint32_t kind, bool apply) override { systemKinds.push_back(apply ? int(kind) : -1); }
    uint32_t GetCursorType() const override { return 0; }
    void ApplyCursor(bool show) override { cursorShown.push_back(show); }
    bool IsCursorVisible() const override { return true; }
    void ShowMainWindow(int command) override { showCommands.push_back(command); }
    void GetScreenDpi(float& x, float& y) override { x = dpi, y = dpi; }
    void* GetNativeWindow() const override { return nullptr; }
    void ConfineCursor(bool confine) override { confines.push_back(confine); }
    void CaptureMouse(bool capture) override { captures.push_back(capture); }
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
    misc::Rect<int> work{0, 0, 1920, 1040};
    IntVec windowOrigin{0, 0};
    misc::Rect<int> clientRect{0, 0, 1024, 768};
    // Whether a new window moves the client area (to windowedOrigin for a window).
    bool placesWindows = false;
    IntVec windowedOrigin{0, 0};
    // The pointer in screen coordinates.
    IntVec cursor{-1, -1};
    uint32_t modifiers = 0;
    core::WindowMessage message;
    int stops = 0, releases = 0, defaults = 0, loopsRun = 0;
    bool windowFullScreen = false;
    std::vector<core::ScreenMode> windows;
    std::vector<bool> cursorShown, confines, captures;
    std::vector<int> showCommands, systemKinds;
    std::vector<IntVec> cursorSets;
    std::function<void()> pump;

private:
    bool m_break = false;
};

} // namespace kx::test
