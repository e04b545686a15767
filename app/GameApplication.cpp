#include "app/GameApplication.h"

#include "app/LoadingScreen.h"

#include "anim/Clip.h"
#include "anim/ClipsLoader.h"
#include "anim/particles/ParticleStatistics.h"
#include "anim/particles/ParticlesLoader.h"
#include "app/QuestFrame.h"
#include "app/RendererAdapter.h"
#include "app/ScriptDraw.h"
#include "app/StartScreen.h"
#include "bindings/Bindings.h"
#include "bindings/core/CoreBinder.h"
#include "bindings/game/GameBinder.h"
#include "core/FileFunctions.h"
#include "core/PackFileSystem.h"
#include "game/PlayerData.h"
#include "game/effects/EffectRegistry.h"
#include "game/options/GameOptions.h"
#include "game/sound/GameSoundOutput.h"
#include "game/sound/TrackManager.h"
#include "script/CallLua.h"
#include "script/FrameworkBinder.h"
#include "script/Lua.h"
#include "script/LuaPool.h"
#include "sound/AudioManager.h"
#include "sound/ClipSoundOutput.h"
#include "sound/VideoSoundOutput.h"
#include "sound/SoundDeclarations.h"

#include "core/Logger.h"
#include "core/MessageBox.h"
#include "core/TimeManager.h"
#include "core/UserFolders.h"
#include "platform/VirtualKeys.h"
#include "core/misc/TextConversion.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "gui/Cursor.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "platform/SystemIntegration.h"

#include <cstdio>

namespace kx::app {

namespace {

// The replay file name lives in a field of 88 narrow characters with its terminator.
constexpr size_t ReplayFileCapacity = 88;

constexpr const char* PropertyFiles[] = {"properties/constants.xml", "properties/effects.xml",
                                         "properties/guitemplates.xml", "properties/gui.xml"};

constexpr int DefaultLuaMegabytes = 20;
// The pool size is a 32-bit byte count.
constexpr int MaxLuaMegabytes = 4095;

} // namespace

CGameApplication::CGameApplication(std::unique_ptr<CRendererAdapter> renderer, std::unique_ptr<CGameServices> services,
                                   std::unique_ptr<core::CSystemIntegration> platform,
                                   std::vector<std::string> arguments)
    : CApplication(std::move(renderer), std::move(services)),
      m_rendererAdapter(static_cast<CRendererAdapter*>(&GetRenderer())),
      m_gameServices(static_cast<CGameServices*>(&GetServices())), m_platform(std::move(platform)),
      m_arguments(std::move(arguments))
{
}

void CGameApplication::DoShutdown()
{
    if (m_playerDataOpen) {
        m_playerDataOpen = false;
        game::SavePlayerData();
    }
    CApplication::DoShutdown();
    // Quest: the script threads stop, effects and the carried object let their scene objects go.
    StopQuestFrame();
    // Clips stop their sounds while the audio manager still exists, and start none afterwards.
    m_backdropClips.Clear();
    misc::anim::SetClipSounds(nullptr);
    graphics::IVideoSound::Set(nullptr);
    // Sounds stop, the streaming thread is joined and the device closed before the process ends.
    core::CAudioManager::DestroyInstance();
}

CGameApplication::~CGameApplication()
{
    DoShutdown();
    if (m_replayState == StateRecord) {
        replay::CRecord::Instance().Stop();
        replay::CRecord::Instance().SaveEvents(misc::Utf8ToWide(m_replayFile));
    }
    m_rendererAdapter->Renderer().RemoveResourceOwner(&core::CTextureManager::Instance());
    std::fclose(stdout);
    std::fclose(stderr);
    m_lua.reset();
}

uint32_t CGameApplication::LuaPoolBytes(const core::CSettingsGroup& settings)
{
    int megabytes = DefaultLuaMegabytes;
    if (settings.ReadValue("lua_memory", megabytes) && (megabytes <= 0 || megabytes > MaxLuaMegabytes)) {
        // Zero would leave every interpreter without memory, and a larger value does not fit the pool.
        KX_LOG("app", diag::LogWarning, "\"lua_memory\" %d is out of range, using %d MB", megabytes,
               DefaultLuaMegabytes);
        megabytes = DefaultLuaMegabytes;
    }
    return static_cast<uint32_t>(megabytes) * 1024u * 1024u;
}

bool CGameApplication::Init()
{
    // Before the first interpreter exists: the pool takes its size when it is created.
    lua::SetLuaPoolSize(LuaPoolBytes(m_settings.GetChild("settings", true)));

    SetSystemIntegration(m_platform.get());

    m_appDataFolder = ComputeAppDataFolder(m_company, m_product);
    core::CreateOwnerOnlyTree(m_appDataFolder);

    LimitFPS(60);
    if (!CApplication::Init())
        return false;
    ConnectToolkit();

    if (m_debugLevel >= DebugLight) {
        if (!std::freopen("t73_stdout.txt", "w", stdout))
            KX_LOG("app", diag::LogWarning, "cannot redirect the standard output");
        if (!std::freopen("t73_stderr.txt", "w", stderr))
            KX_LOG("app", diag::LogWarning, "cannot redirect the standard error");
        if (m_arguments.size() >= 3) {
            if (m_arguments[1] == "record")
                m_replayState = StateRecord;
            else if (m_arguments[1] == "playback") {
                m_replayState = StatePlayback;
                // A replay never stops at a box; the text is still logged.
                diag::Supress(true);
            }
            if (m_replayState != StateNormal) {
                m_replayFile = m_arguments[2];
                if (m_replayFile.size() >= ReplayFileCapacity) {
                    KX_LOG("app", diag::LogWarning, "replay file name cut to %zu characters", ReplayFileCapacity - 1);
                    m_replayFile.resize(ReplayFileCapacity - 1);
                }
            }
        }
    }

    m_mainTimer = core::CTimeManager::Instance().AttachGroupTimer("main");

    for (const char* file : PropertyFiles) {
        KX_LOG("app", diag::LogTrace, "CApp::Init(): GetSettings().LoadXml(L\"%s\");", file);
        m_settings.LoadXml(file);
        KX_LOG("app", diag::LogTrace, "CApp::Init(): done");
    }

    LoadTextures();
    LoadFonts();

    KX_LOG("app", diag::LogTrace, "CApp::Init(): Bind lua");
    m_lua = std::make_unique<lua::CLua>("main", true);
    bindings::InstallAreaBinders();
    bindings::ConnectApplicationBinder();
    lua::BindKX(*m_lua);
    KX_LOG("app", diag::LogTrace, "CApp::Init(): done");

    // Saves folder, owner-only like everything of the player's.
    m_savesFolder = m_appDataFolder.empty() ? std::filesystem::path() : m_appDataFolder / "saves";
    if (!m_savesFolder.empty())
        core::CreateOwnerOnlyTree(m_savesFolder);

    // Design resolution: 1024 x 768 unless "Constants"/"default_options" gives a positive width or height.
    uint32_t designWidth = 1024, designHeight = 768;
    if (const core::CSettingsGroup* options = m_settings.GetChild("Constants").GetChildRef("default_options")) {
        const int width = options->GetChildByAttribute("option", "id", "screen_width").GetIntValue("value");
        const int height = options->GetChildByAttribute("option", "id", "screen_height").GetIntValue("value");
        if (width > 0)
            designWidth = static_cast<uint32_t>(width);
        if (height > 0)
            designHeight = static_cast<uint32_t>(height);
    }
    m_renderer->SetSourceResolution(designWidth, designHeight);

    // A game without this script keeps its saves.
    if (core::CPackFileSystem::Instance().Exists("scripts/init.lua")) {
        m_lua->LoadScript("scripts/init.lua");
        m_savesDisabled = kxbind::CallLuaFunction<bool>(*m_lua, "ShoudDisableSaves");
    }
    KX_LOG("app", diag::LogTrace, "CApp::Init(): saves %s", m_savesDisabled ? "disabled" : "enabled");

    // Player data: with saves, the options, profiles and records come from the saves folder and set the
    // screen mode; without, a 1024 x 768 window. Written back in DoShutdown.
    m_playerDataOpen = !m_savesDisabled && !m_savesFolder.empty();
    if (m_playerDataOpen) {
        // The options' volumes reach the music tracks and the audio groups when they are applied.
        game::CGameOptions::Instance().SetSoundOutput(&game::CGameSoundOutput::Instance());
        game::OpenPlayerData(core::WidePath(m_savesFolder.string()), designWidth, designHeight);
    } else {
        ChangeScreenMode(false, true, 1024, 768);
    }

    // The sounds are declared before the game's scripts start, so that "Init" can already start its music.
    KX_LOG("app", diag::LogTrace, "CApp::Init(): sounds");
    {
        core::CSoundDeclarations sounds;
        if (sounds.Load())
            core::CAudioManager::Instance().RegisterSounds(sounds);
    }

    KX_LOG("app", diag::LogTrace, "CApp::Init(): load script main.lua and run it");
    m_lua->LoadScript("scripts/main.lua");
    CallScriptInit();
    // The music track groups of "tracks_options"; the scripts prepare and switch them.
    game::CTrackManager::Instance().Load();
    KX_LOG("app", diag::LogTrace, "CApp::Init(): done");
    LoadClips();
    // Quest: its widget types and image before the first screen is built.
    InitQuestFrame(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(), m_lua.get());
    // Windows name the game's show and hide effects from the first window on.
    game::RegisterGameEffects();
    m_loadingWindow = ShowLoadingScreen(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(),
                                        m_replayState != StateNormal, [this] { m_handOverPending = true; });
    if (!m_loadingWindow)
        ShowStartScreen(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(), m_mainTimer);
    StartReplay();
    return true;
}

void CGameApplication::ConnectToolkit()
{
    graphics::CRenderer& renderer = m_rendererAdapter->Renderer();
    m_gameServices->SetRenderer(&renderer);
    // A device reset or shutdown must take the manager's device textures and render targets with it.
    renderer.AddResourceOwner(&core::CTextureManager::Instance());
    renderer.SetFrameObserver(&graphics::CParticleStatistics::Instance());
    gui::CWidgetManager::Instance().SetReplay(&replay::CRecord::Instance(), &replay::CPlayback::Instance());
}

void CGameApplication::LoadTextures()
{
    core::CTextureDeclarations& declarations = core::CTextureDeclarations::Instance();
    declarations.LoadBindump();
    core::CTextureManager::Instance().BuildTextureInfo(declarations);
    // Until the player's options apply their own, the game's default decides between texture and system cursors.
    if (const core::CSettingsGroup* options = m_settings.GetChild("Constants").GetChildRef("default_options")) {
        const core::CSettingsGroup& custom = options->GetChildByAttribute("option", "id", "custom_cursors");
        if (custom.IsValue("value"))
            gui::CCursor::Instance().EnableCustomCursors(custom.GetBoolValue("value"));
    }
}

void CGameApplication::LoadClips()
{
    // Objects declared invisible are not created at all in the game.
    misc::anim::CClip::SetLoadInvisibleObjects(false);
    misc::anim::SetClipSounds(&core::CClipSoundOutput::Instance());
    graphics::IVideoSound::Set(&core::CVideoSoundOutput::Instance());
    // Particle objects of the clips find their effects in the particle declarations.
    misc::anim::CParticlesLoader::Instance().Load();
    misc::anim::CClipsLoader::Instance().Load();
    m_backdropClips.Load(m_settings.GetChild("Constants"));
}

void CGameApplication::LoadFonts()
{
    m_frameCounter.Configure(m_settings.GetChild("settings", true));
    m_resourceDeclarations.LoadFile("properties/fonts.xml", nullptr);
    uint32_t fonts = 0;
    core::CFontManager::Instance().LoadGroup(m_resourceDeclarations.GetRoot(), &fonts);
    KX_LOG("app", diag::LogTrace, "CApp::Init(): %u fonts declared, %zu loaded", fonts,
           core::CFontManager::Instance().GetItemCount());
}

void CGameApplication::Draw()
{
    m_backdropClips.Draw(m_rendererAdapter->Renderer());
    CApplication::Draw();
    if (m_lua)
        CallScriptDraw(*m_lua, m_rendererAdapter->Renderer());
    // Quest: the game cursor over the scene and the windows.
    DrawQuestFrame(m_rendererAdapter->Renderer());
    if (m_debugLevel != DebugNone && m_frameCounter.IsEnabled())
        m_frameCounter.Draw(m_rendererAdapter->Renderer());
}

void CGameApplication::StartReplay()
{
    if (m_replayState == StateRecord) {
        replay::CRecord::Instance().Start();
    } else if (m_replayState == StatePlayback) {
        replay::CPlayback& playback = replay::CPlayback::Instance();
        if (playback.LoadEvents(misc::Utf8ToWide(m_replayFile)))
            playback.Start();
    }
}

void CGameApplication::CallScriptInit()
{
    // Scripts see the application as kx.core.CApplication; without that class "Init" gets nil rather than
    // an argument the interpreter cannot represent.
    core::CApplication* application = this;
    if (m_lua->FindGenericClass(kxbind::i::ClassKey<core::CApplication>()))
        kxbind::CallLuaFunction<void>(*m_lua, "Init", application);
    else
        kxbind::CallLuaFunction<void>(*m_lua, "Init");
}

void CGameApplication::OnUpdate()
{
    // The loading window runs the loading after its logos and asks for the hand-over (this frame, from the
    // window update); a game without one loads at once.
    if (m_loadingWindow) {
        if (m_handOverPending && !m_loadRequested) {
            m_loadRequested = true;
            OnLoadingFinished(true);
        }
    } else if (!m_loadRequested) {
        m_loadRequested = true;
        Load();
        OnLoadingFinished(false);
    }
    // The music goes first among the game's per-frame work.
    game::CTrackManager::Instance().Update();
    m_backdropClips.Update();
    // Quest: script threads and scene effects.
    UpdateQuestFrame();
    CApplication::OnUpdate();
}

void CGameApplication::OnLoadingFinished(bool fromLoadingWindow)
{
    if (fromLoadingWindow) {
        gui::CCursor& cursor = gui::CCursor::Instance();
        cursor.EnableCustomCursors(cursor.IsCustomCursorsEnabled());
        // Until the scripts build their own windows, the start screen follows the loading window.
        ShowStartScreen(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(), m_mainTimer);
        m_loadingWindow.reset();
    }
    // At the end of loading the scripts take over; a game without "Run" stays as it is.
    if (m_lua && m_lua->IsLuaValueDefined("Run"))
        kxbind::CallLuaFunction<void>(*m_lua, "Run");
    StartQuestFrame(m_lua.get());
}

void CGameApplication::OnBindLua(lua::CLua& lua)
{
    bindings::BindGame(lua);
}

void CGameApplication::OnWindowMessage()
{
    core::CSystemIntegration* system = GetSystemIntegration();
    if (system && m_debugLevel >= DebugLight) {
        const core::WindowMessage& message = system->GetCurrentMessage();
        if (message.message == core::MsgKeyDown) {
            if (message.wParam == core::VkPrior || message.wParam == core::VkNext) {
                if (message.wParam == core::VkPrior && m_debugFrameRate < 60)
                    m_debugFrameRate += 5;
                else if (message.wParam == core::VkNext && m_debugFrameRate > 5)
                    m_debugFrameRate -= 5;
                LimitFPS(m_debugFrameRate);
            }
            if (message.wParam == core::VkF1 + 8)
                graphics::CParticleStatistics::Instance().WriteReport();
        }
    }
    CApplication::OnWindowMessage();
}

} // namespace kx::app
