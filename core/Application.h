#pragma once
// The framework's application object: settings, log, platform layer, frame, activity and screen modes.
// A game derives from it and fills the hooks.

#include "core/ApplicationServices.h"
#include "core/FrameHold.h"
#include "core/RendererPort.h"
#include "core/files/FolderLock.h"
#include "core/settings/ResourceDeclarations.h"
#include "core/settings/Settings.h"
#include "platform/SystemIntegration.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kx::lua {
class CLua;
}

namespace kx::core {

class CApplication : public CSystemIntegration::Client {
public:
    enum States : uint32_t {
        StateCreated = 0,
        StateLoading = 1,
        StateLoadingInactive = 2,
        StateRunning = 3,
        StateShutDown = 4
    };
    enum DebugLevels : uint32_t { DebugNone = 0, DebugCheats = 1, DebugLight = 2, DebugHeavy = 3 };

    // Reads "game.xml" into the settings tree, creates the per-user folder and opens the log in it.
    CApplication(std::unique_ptr<CRendererPort> renderer, std::unique_ptr<CApplicationServices> services);
    ~CApplication() override;
    CApplication(const CApplication&) = delete;
    CApplication& operator=(const CApplication&) = delete;

    static CApplication* Instance() { return s_instance; }

    virtual bool Init();
    virtual void DoShutdown();
    virtual void OnStop() {}
    void OnWindowMessage() override;
    // The display is gone and the process ends right after: the log is closed with what it holds.
    void OnDisplayLost() override;
    virtual void OnScreenModeChanged(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) {}
    virtual void OnScreenModeChanging(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height) {}
    virtual void OnActivate(bool active) {}
    virtual void Draw();
    virtual void OnUpdate() {}
    virtual void DoLoad();
    // Called by the framework binder on the application singleton once every framework area is bound in
    // the interpreter; a game adds its own script classes here.
    virtual void OnBindLua(lua::CLua& lua) {}

    void Load();
    void Stop();
    void Shutdown() { m_quitRequested = true; }
    // From now on the game holds at the frame after each log line holding one of the texts (none: it never holds)
    // until SIGUSR1 lets it go on: a test looks at a screen that lasts a fixed time (core/FrameHold.h).
    void HoldAtLines(std::vector<std::string> texts);
    bool IsHeld() const { return m_frameHold && m_frameHold->IsHeld(); }
    void LimitFPS(uint32_t fps) { m_services->SetFrameRate(fps); }
    bool ChangeScreenMode(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height);
    void GetScreenMode(uint32_t& width, uint32_t& height) const { width = m_screenWidth, height = m_screenHeight; }
    void Run();

    // The frame (called by the message loop) and the activity bookkeeping.
    void Update() override;
    void Render() override;
    void UpdateActivity();
    bool IsActive() const { return !m_minimized && m_activated; }

    void SetSystemIntegration(CSystemIntegration* integration);
    CSystemIntegration* GetSystemIntegration() const { return m_system; }
    CRendererPort& GetRenderer() { return *m_renderer; }
    CSettings& GetSettings() { return m_settings; }
    // The resources declared by name (fonts), for the life of the application.
    CResourceDeclarations& GetResourceDeclarations() { return m_resourceDeclarations; }
    CApplicationServices& GetServices() { return *m_services; }

    uint32_t GetState() const { return m_state; }
    uint32_t GetDebugLevel() const { return m_debugLevel; }
    void SetDebugLevel(uint32_t level) { m_debugLevel = level; }
    const std::u16string& GetProduct() const { return m_product; }
    // The data folder's name, for people and the scripts, and the engine's own way to its files (the log, the
    // saves): paths under it are opened through the folder the lock opened, so that they stay in the locked folder
    // whatever a link on its path names later (core/files/KeptFolders.h). Where no folder could be opened, a save
    // there fails and says so.
    const std::filesystem::path& GetAppDataFolder() const { return m_appDataFolder; }
    bool IsShutDown() const { return m_shutDown; }
    bool IsMinimized() const { return m_minimized; }
    uint32_t GetLoadingStepsTotal() const { return m_loadingStepsTotal; }
    uint32_t GetLoadingStepsDone() const { return m_loadingStepsDone; }

    // CSystemIntegration::Client
    std::u16string GetProductName() const override { return m_product; }
    std::u16string GetWindowTitle() const override { return m_windowTitle; }
    bool IsRendererFullScreen() const override { return m_renderer->IsFullscreen(); }
    void GetRendererMode(uint32_t& width, uint32_t& height, bool& is32Bit) const override;
    void RequestModeChange(bool is32Bit) override { m_renderer->RequestModeChange(is32Bit); }

    // Per-user folder: data home / company / product, each name made safe as one path component; empty
    // when either name is empty or the data home is unknown.
    static std::filesystem::path ComputeAppDataFolder(const std::u16string& company, const std::u16string& product);

protected:
    void DrawLetterboxBars();
    // Where the pointer rests on the game's picture (design coordinates), when it is over the window; and the
    // pointer put back there once a switch has moved and scaled the picture.
    std::optional<misc::Vector<float>> PointerOnPicture() const;
    void PutPointerOnPicture(const misc::Vector<float>& design);
    void EndIfQuitRequested();
    // One copy of the game per player's data: the data folder is locked before the log is opened in it.
    void LockDataFolder();

    uint32_t m_state = StateCreated;
    std::u16string m_company;
    std::u16string m_product;
    uint32_t m_version = 0;
    std::u16string m_windowTitle;
    CSettings m_settings;
    CResourceDeclarations m_resourceDeclarations;
    bool m_allOnDemand = true;
    std::unique_ptr<CRendererPort> m_renderer;
    std::unique_ptr<CApplicationServices> m_services;
    CSystemIntegration* m_system = nullptr;
    bool m_minimized = false;
    bool m_activated = true;
    bool m_active = true;
    bool m_mediaPaused = false;
    bool m_timePausedByActivity = false;
    uint32_t m_debugLevel = DebugNone;
    bool m_shutDown = false;
    bool m_quitRequested = false;
    // Init found another copy of the game running (and asked it to come to the front).
    bool m_otherCopyRunning = false;
    // The player's data is one running copy's; m_dataFolderHeld: another copy had it when this one started.
    CFolderLock m_dataFolderLock;
    bool m_dataFolderHeld = false;
    std::filesystem::path m_appDataFolder;
    uint32_t m_loadingStepsTotal = 0;
    uint32_t m_loadingStepsDone = 0;
    uint32_t m_screenWidth = 1024;
    uint32_t m_screenHeight = 768;
    // After the services, whose clock it pauses: it ends first.
    std::unique_ptr<CFrameHold> m_frameHold;

private:
    static CApplication* s_instance;
};

} // namespace kx::core
