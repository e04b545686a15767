#pragma once
// The game's application on the framework application: the start-up steps whose subsystems are part of
// this build, the debug redirects and replay arguments, and the per-frame hook. The script API sits above the game
// layer: the executable installs it in the framework binder before Init binds the game's state.

#include "core/Application.h"
#include "core/diag/Logger.h"
#include "core/files/StreamRedirect.h"
#include "game/loading/LoadWindow.h"
#include "game/render/FrameCounter.h"
#include "game/render/RendererAdapter.h"
#include "game/screens/BackdropClips.h"
#include "game/services/GameServices.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kx::core {
class CGroupTimer;
}
namespace kx::lua {
class CLua;
}

namespace game {

class CApp : public kx::core::CApplication {
public:
    enum States : uint32_t { StateNormal = 0, StateRecord = 1, StatePlayback = 2 };

    // The platform layer comes from outside, like the renderer and the services.
    CApp(std::unique_ptr<CRendererAdapter> renderer, std::unique_ptr<CGameServices> services,
         std::unique_ptr<kx::core::CSystemIntegration> platform, std::vector<std::string> arguments);
    ~CApp() override;

    bool Init() override;
    // Writes the player's data (when saves are enabled) before the framework shuts down, then closes the audio.
    void DoShutdown() override;
    void OnUpdate() override;
    void Draw() override;
    void OnWindowMessage() override;
    // The display is gone: the player's data is written as at an ordinary end, then the log is closed.
    void OnDisplayLost() override;
    // Stop and activation (the scripts' "quest.OnClose" and the level's "game.OnActivate").
    void OnStop() override;
    void OnActivate(bool active) override;

    void SetStartDirectory(const std::u16string& folder) { m_startDirectory = folder; }
    // A run that writes the game's images and ends ("--create-dumps"): it needs no window, and ends with 1 when it
    // cannot start, another copy running included.
    void SetDumpRun(bool dumps) { m_dumpRun = dumps; }
    uint32_t GetState() const { return m_replayState; }
    // What the process ends with: not 0 when the game could not start (the player was told why).
    int GetExitStatus() const { return m_exitStatus; }
    // The command line's job that was asked for and not done ("kxgame record: ..."), for the terminal once the game's
    // streams are its own again; empty when none failed. The run then ends with 1.
    const std::string& GetJobFailure() const { return m_jobFailure; }
    const std::string& GetStateLevel() const { return m_replayFile; }
    kx::lua::CLua* GetMainLua() const { return m_lua.get(); }

    // "lua_memory" in megabytes as the Lua pool's size in bytes (20 MB when absent or out of range).
    static uint32_t LuaPoolBytes(const kx::core::CSettingsGroup& settings);
    // The debug frame rate after Page Up (5 more, up to 60) or Page Down (5 less, down to 5); other keys keep it.
    static uint32_t StepDebugFrameRate(uint32_t rate, uint32_t key);

    // Once, when loading has finished: the cursor manager loads its images, then the script function "Run".
    void StartGame();

private:
    // The steps of Init, in their order; those returning false end the start-up (the player was told why).
    struct DesignResolution {
        uint32_t width;
        uint32_t height;
    };
    bool StartFramework();
    void ReadDebugArguments();
    bool LoadProperties();
    void CreateMainLua();
    DesignResolution ApplyDesignResolution();
    bool ReadSavesChoice();
    void OpenPlayerDataOrWindow(DesignResolution design);
    bool CheckWindow();
    bool RunMainScript();
    void LoadContent();
    bool LoadQuest();
    void ShowFirstScreen();
    // False (the start refused, with the reason) for a property file the game cannot do without that is not
    // well-formed or cannot be read; holds says what of the game it holds ("screens").
    bool AcceptXml(const char* file, const kx::core::CSettings::LoadReport& report, bool loaded, const char* holds);

    void CallScriptInit();
    void ConnectToolkit();
    void LoadTextures();
    void LoadClips();
    void LoadFonts();
    void StartReplay();
    // The input of "kxgame record", written as the game closes; a file that cannot be written fails the run.
    void SaveRecordedInput();
    // After a loading window the start screen is shown first; then StartGame and the quest frame.
    void FinishLoading(bool fromLoadingWindow);

    CRendererAdapter* m_rendererAdapter;
    CGameServices* m_gameServices;
    std::unique_ptr<kx::core::CSystemIntegration> m_platform;
    std::unique_ptr<kx::lua::CLua> m_lua;
    bool m_savesDisabled = false;
    // scripts/main.lua ran (its "Init" was called).
    bool m_mainScriptRan = false;
    bool m_dumpRun = false;
    bool m_playerDataOpen = false;
    kx::core::CGroupTimer* m_mainTimer = nullptr;
    std::vector<std::string> m_arguments;
    std::u16string m_startDirectory;
    uint32_t m_replayState = StateNormal;
    // The standard output and error in their debug files (a debug level from the command line).
    kx::core::CStreamRedirect m_debugOutput;
    kx::core::CStreamRedirect m_debugErrors;
    int m_exitStatus = 0;
    // The scripts' memory stayed full: the next frame closes the game.
    bool m_closeForScriptMemory = false;
    // A close has begun (Stop, the shut-down or a lost display): a script's os.exit from now on only sets the status.
    bool m_closing = false;
    // A script's os.exit (script/lua/ScriptExit.h): true when it asked the game to end.
    bool ExitFromScript(int status, const std::string& where);
    // Logs the text and ends the start with status 1, with a box of it.
    bool StartUpFailed(const char* text);
    // "The game cannot start: <why>.", or the unknown text where no reason was given.
    bool CannotStart(const std::string& why, const char* unknown);
    std::string PlatformFailure() const;
    std::string m_replayFile;
    std::string m_jobFailure;
    bool m_loadRequested = false;
    boost::intrusive_ptr<game::CLoadWindow> m_loadingWindow;
    bool m_handOverPending = false;
    uint32_t m_debugFrameRate = 60;
    CBackdropClips m_backdropClips;
    CFrameCounter m_frameCounter;
    // The test switches and measuring of game/AppDiagnostics.cpp: a switch's value, or null below debug level 2.
    const char* TestSwitch(const char* name) const;
    void TellIgnoredTestSwitches() const;
    // The holds of "KX_HOLD_AT".
    void ReadHoldSwitch();
    // First presented frame.
    void NoteFirstFrame();
    uint64_t m_framesDrawn = 0;
    bool m_firstFrameNoted = false;
    // Frame-rate measurement for the benchmarks ("KX_MEASURE_FRAMES_SECONDS").
    void MeasureFrameRate();
    void StartSettling(double seconds);
    void MeasureRawDraw(double seconds);
    double m_measureSeconds = 0;
    double m_measureSettle = 0;
    bool m_measureWaiting = false;
    std::atomic<bool> m_measureLineSeen{false};
    // After what it writes to: it ends first.
    kx::diag::CLogger::CLineWatch m_measureWatch;
    uint64_t m_measureFirstFrame = 0;
    std::chrono::steady_clock::time_point m_measureStart;
};

} // namespace game
