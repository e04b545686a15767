#pragma once
// The game's application on the framework application: the start-up steps whose subsystems are part of
// this build, the debug redirects and replay arguments, and the per-frame hook.

#include "app/BackdropClips.h"
#include "app/GameServices.h"
#include "app/RendererAdapter.h"
#include "app/FrameCounter.h"
#include "core/Application.h"
#include "game/loading/LoadWindow.h"

#include <boost/intrusive_ptr.hpp>

#include <memory>
#include <string>
#include <vector>

namespace kx::core {
class CGroupTimer;
}
namespace kx::lua {
class CLua;
}

namespace kx::app {

class CGameApplication : public core::CApplication {
public:
    enum States : uint32_t { StateNormal = 0, StateRecord = 1, StatePlayback = 2 };

    // The platform layer comes from outside, like the renderer and the services.
    CGameApplication(std::unique_ptr<CRendererAdapter> renderer, std::unique_ptr<CGameServices> services,
                     std::unique_ptr<core::CSystemIntegration> platform, std::vector<std::string> arguments);
    ~CGameApplication() override;

    bool Init() override;
    // Writes the player's data (when saves are enabled) before the framework shuts down, then closes the audio.
    void DoShutdown() override;
    void OnUpdate() override;
    void Draw() override;
    void OnWindowMessage() override;
    // The game layer's declarations (music tracks, background sounds) after the framework's areas.
    void OnBindLua(lua::CLua& lua) override;

    void SetStartDirectory(const std::u16string& folder) { m_startDirectory = folder; }
    uint32_t GetState() const { return m_replayState; }
    const std::string& GetStateLevel() const { return m_replayFile; }
    const std::filesystem::path& GetSavesFolder() const { return m_savesFolder; }
    bool AreSavesDisabled() const { return m_savesDisabled; }
    const CBackdropClips& GetBackdropClips() const { return m_backdropClips; }
    lua::CLua* GetMainLua() const { return m_lua.get(); }

    // "lua_memory" in megabytes as the Lua pool's size in bytes (20 MB when absent or out of range).
    static uint32_t LuaPoolBytes(const core::CSettingsGroup& settings);

private:
    void CallScriptInit();
    void ConnectToolkit();
    void LoadTextures();
    void LoadClips();
    void LoadFonts();
    void StartReplay();
    // The scripts take over: "Run", then the quest frame; after a loading window, the cursor is applied again
    // and the start screen shown first.
    void OnLoadingFinished(bool fromLoadingWindow);

    CRendererAdapter* m_rendererAdapter;
    CGameServices* m_gameServices;
    std::unique_ptr<core::CSystemIntegration> m_platform;
    std::unique_ptr<lua::CLua> m_lua;
    bool m_savesDisabled = false;
    bool m_playerDataOpen = false;
    core::CGroupTimer* m_mainTimer = nullptr;
    std::vector<std::string> m_arguments;
    std::u16string m_startDirectory;
    uint32_t m_replayState = StateNormal;
    std::string m_replayFile;
    std::filesystem::path m_savesFolder;
    bool m_loadRequested = false;
    boost::intrusive_ptr<game::CLoadWindow> m_loadingWindow;
    bool m_handOverPending = false;
    uint32_t m_debugFrameRate = 60;
    CBackdropClips m_backdropClips;
    CFrameCounter m_frameCounter;
};

} // namespace kx::app
