#include "game/App.h"

#include "anim/Clip.h"
#include "anim/particles/ParticleStatistics.h"
#include "core/StopRequest.h"
#include "core/diag/Logger.h"
#include "core/files/SafeFileWriter.h"
#include "core/text/TextConversion.h"
#include "core/time/FrameTiming.h"
#include "game/player/PlayerData.h"
#include "game/quest/QuestFrame.h"
#include "game/render/RendererAdapter.h"
#include "game/render/ScriptDraw.h"
#include "game/screens/StartScreen.h"
#include "game/sound/TrackManager.h"
#include "platform/VirtualKeys.h"
#include "quest/scripts/LevelScripts.h"
#include "script/bind/CallLua.h"
#include "script/lua/Lua.h"
#include "script/lua/ScriptExit.h"
#include "script/lua/ShellCommands.h"
#include "sound/AudioManager.h"
#include "sound/ClipSoundOutput.h"
#include "sound/VideoSoundOutput.h"

#include "graphics/texture/TextureManager.h"
#include "gui/Cursor.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "platform/SystemIntegration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace game {

CApp::CApp(std::unique_ptr<CRendererAdapter> renderer, std::unique_ptr<CGameServices> services,
           std::unique_ptr<kx::core::CSystemIntegration> platform, std::vector<std::string> arguments)
    : CApplication(std::move(renderer), std::move(services)),
      m_rendererAdapter(static_cast<CRendererAdapter*>(&GetRenderer())),
      m_gameServices(static_cast<CGameServices*>(&GetServices())), m_platform(std::move(platform)),
      m_arguments(std::move(arguments))
{
    // Scripts whose memory stays full cannot go on: the game ends as every failure ends, by its orderly close (the
    // scripts keep where the player is, the player's data is written) at the next frame, outside the script that
    // ran out, with status 1.
    kxbind::SetLuaExhaustedHandler(
        [](void* app) {
            static constexpr const char* Ends = "the scripts' memory stays full: the game saves and ends";
            std::fprintf(stderr, "%s\n", Ends);
            static_cast<CApp*>(app)->m_exitStatus = 1;
            static_cast<CApp*>(app)->m_closeForScriptMemory = true;
        },
        this);
    kx::lua::SetExitHandler(
        [](void* app, int status, const std::string& where) {
            return static_cast<CApp*>(app)->ExitFromScript(status, where);
        },
        this);
}

bool CApp::ExitFromScript(int status, const std::string& where)
{
    m_exitStatus = status;
    const std::string at = where.empty() ? std::string() : " at " + where;
    if (m_closing || kx::core::IsStopRequested()) {
        KX_LOG("app", kx::diag::LogInfo, "os.exit(%d)%s: the game is closing already and ends with status %d after it",
               status, at.c_str(), status);
        return false;
    }
    // As any request to end the game: the running scripts stop, the closes run once each, the player's data is
    // written, and the forced end still guards a close that does not end.
    KX_LOG("app", kx::diag::LogInfo,
           "os.exit(%d)%s: the game closes in its orderly way (quest.OnClose, the options and the saves) and ends with "
           "status %d",
           status, at.c_str(), status);
    kx::core::RequestExit(status);
    return true;
}

void CApp::DoShutdown()
{
    m_closing = true;
    // The level's scripts may read its windows, strip and box as they close: before the windows go, and
    // before the player's data is written, so that what they keep is in it.
    CloseQuestFrame();
    if (m_playerDataOpen) {
        m_playerDataOpen = false;
        game::SavePlayerData();
    }
    // Every quest.OnClose has run; a state closed from here on would wait for each command it still reads or feeds.
    kx::lua::EndOpenCommands();
    CApplication::DoShutdown();
    // Quest: the script threads stop, effects and the carried object let their scene objects go.
    StopQuestFrame();
    // Clips stop their sounds while the audio manager still exists, and start none afterwards.
    m_backdropClips.Clear();
    kx::misc::anim::SetClipSounds(nullptr);
    kx::graphics::IVideoSound::Set(nullptr);
    // Sounds stop, the streaming thread is joined and the device closed before the process ends.
    kx::core::CAudioManager::DestroyInstance();
    SaveRecordedInput();
    if (!m_jobFailure.empty() && m_exitStatus == 0)
        m_exitStatus = 1;
}

void CApp::SaveRecordedInput()
{
    if (m_replayState != StateRecord)
        return;
    // Once: the close runs again as the application goes.
    m_replayState = StateNormal;
    kx::replay::CRecord::Instance().Stop();
    if (kx::replay::CRecord::Instance().SaveEvents(kx::misc::Utf8ToWide(m_replayFile)))
        return;
    const int error = kx::core::LastWriteError();
    m_jobFailure = "kxgame record: the input recorded cannot be written to " + m_replayFile + " (" +
                   (error ? std::strerror(error) : "a name that cannot be a file's") + ")";
}

void CApp::OnDisplayLost()
{
    m_closing = true;
    if (m_playerDataOpen) {
        m_playerDataOpen = false;
        // The scripts keep where the player is first, as at an ordinary close.
        OnStop();
        CloseQuestFrame();
        if (!game::SavePlayerData())
            KX_LOG("app", kx::diag::LogError, "the player's data could not be written after the display was lost");
    }
    // The process ends from here without the orderly close, which would end them.
    kx::lua::EndOpenCommands();
    CApplication::OnDisplayLost();
}

CApp::~CApp()
{
    kxbind::SetLuaExhaustedHandler(nullptr, nullptr);
    kx::lua::SetExitHandler(nullptr, nullptr);
    DoShutdown();
    m_rendererAdapter->Renderer().RemoveResourceOwner(&kx::core::CTextureManager::Instance());
    // The debug files are complete and closed once the application has gone; the process's own streams stay open
    // for whatever writes after it.
    std::fflush(stdout);
    std::fflush(stderr);
    m_debugOutput.Restore();
    m_debugErrors.Restore();
    m_lua.reset();
}

uint32_t CApp::StepDebugFrameRate(uint32_t rate, uint32_t key)
{
    if (key == kx::core::VkPrior && rate < 60)
        return rate + 5;
    if (key == kx::core::VkNext && rate > 5)
        return rate - 5;
    return rate;
}

void CApp::Draw()
{
    m_backdropClips.Draw(m_rendererAdapter->Renderer());
    CApplication::Draw();
    if (m_lua) {
        const kx::core::CFrameTiming::Scope timing(kx::core::CFrameTiming::Scripts);
        CallScriptDraw(*m_lua, m_rendererAdapter->Renderer());
    }
    // Quest: the game cursor over the scene and the windows.
    {
        const kx::core::CFrameTiming::Scope timing(kx::core::CFrameTiming::Quest);
        DrawQuestFrame(m_rendererAdapter->Renderer());
    }
    if (m_debugLevel != DebugNone && m_frameCounter.IsEnabled())
        m_frameCounter.Draw(m_rendererAdapter->Renderer());
    ++m_framesDrawn;
}

void CApp::StartReplay()
{
    if (m_replayState == StateRecord) {
        kx::replay::CRecord::Instance().Start();
    } else if (m_replayState == StatePlayback) {
        kx::replay::CPlayback& playback = kx::replay::CPlayback::Instance();
        if (playback.LoadEvents(kx::misc::Utf8ToWide(m_replayFile)))
            playback.Start();
        else
            m_jobFailure = "kxgame playback: " + m_replayFile + " was not played back (the log says why)";
    }
}

void CApp::CallScriptInit()
{
    // Scripts see the application as kx.core.CApplication; without that class "Init" gets nil rather than
    // an argument the interpreter cannot represent.
    kx::core::CApplication* application = this;
    if (!m_lua->IsLuaValueDefined("Init")) {
        m_lua->Error("scripts/main.lua does not define the function Init(app), which every game requires: the engine "
                     "calls it once the window exists (\"Run\" follows when the loading is over)");
        return;
    }
    if (m_lua->FindGenericClass(kxbind::i::ClassKey<kx::core::CApplication>()))
        kxbind::CallLuaFunction<void>(*m_lua, "Init", application);
    else
        kxbind::CallLuaFunction<void>(*m_lua, "Init");
}

void CApp::OnUpdate()
{
    if (m_closeForScriptMemory) {
        m_closeForScriptMemory = false;
        KX_LOG("app", kx::diag::LogInfo, "the game closes: its scripts' memory stays full");
        Stop();
        return;
    }
    NoteFirstFrame();
    MeasureFrameRate();
    // The loading window runs the loading after its logos and asks for the hand-over (this frame, from the
    // window update); a game without one loads at once.
    if (m_loadingWindow) {
        if (m_handOverPending && !m_loadRequested) {
            m_loadRequested = true;
            FinishLoading(true);
        }
    } else if (!m_loadRequested) {
        m_loadRequested = true;
        Load();
        FinishLoading(false);
    }
    // The music goes first among the game's per-frame work, then scripts changed on disk run again (only when
    // file watching is on: a normal start switches it off).
    game::CTrackManager::Instance().Update();
    if (m_lua)
        m_lua->CheckFileChanges();
    m_backdropClips.Update();
    // Quest: script threads and scene effects.
    {
        const kx::core::CFrameTiming::Scope timing(kx::core::CFrameTiming::Quest);
        UpdateQuestFrame();
    }
    CApplication::OnUpdate();
}

void CApp::FinishLoading(bool fromLoadingWindow)
{
    if (fromLoadingWindow) {
        // Until the scripts build their own windows, the start screen follows the loading window.
        ShowStartScreen(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(), m_mainTimer);
        m_loadingWindow.reset();
    }
    StartGame();
    StartQuestFrame(m_lua.get());
}

void CApp::StartGame()
{
    // The cursor manager loads its images (the choice stays as it is), then the scripts take over.
    kx::gui::CCursor& cursor = kx::gui::CCursor::Instance();
    cursor.EnableCustomCursors(cursor.IsCustomCursorsEnabled());
    // At the end of loading the scripts take over; a game without "Run" stays as it is.
    if (m_lua && m_lua->IsLuaValueDefined("Run"))
        kxbind::CallLuaFunction<void>(*m_lua, "Run");
}

void CApp::OnWindowMessage()
{
    kx::core::CSystemIntegration* system = GetSystemIntegration();
    if (system && m_debugLevel >= DebugLight) {
        const kx::core::WindowMessage& message = system->GetCurrentMessage();
        if (message.message == kx::core::MsgKeyDown) {
            if (message.wParam == kx::core::VkPrior || message.wParam == kx::core::VkNext) {
                m_debugFrameRate = StepDebugFrameRate(m_debugFrameRate, uint32_t(message.wParam));
                // Set again also when it did not change.
                LimitFPS(m_debugFrameRate);
            }
            if (message.wParam == kx::core::VkF1 + 8)
                kx::graphics::CParticleStatistics::Instance().WriteReport();
        }
    }
    CApplication::OnWindowMessage();
}

// ---- Stop and activation: what the scripts are told ----

void CApp::OnStop()
{
    m_closing = true;
    // Without saves the quest has nothing to keep; scripts that never ran (the request came first, or main.lua
    // failed) have nothing to keep either, and no "quest.OnClose" to miss. Every way of ending comes here, a Stop()
    // from a close too: the close runs once in the state's life (qe::TakeClose).
    if (m_lua && !m_savesDisabled) {
        if (!m_mainScriptRan)
            KX_LOG("app", kx::diag::LogInfo, "quest.OnClose is not called: the game's scripts did not start");
        else if (qe::TakeClose(*m_lua))
            kxbind::CallLuaFunction<void>(*m_lua, "quest.OnClose");
    }
    CApplication::OnStop();
}

void CApp::OnActivate(bool active)
{
    // Only a running level hears of it; the main state is not told.
    if (kx::lua::CLua* level = kx::lua::CLua::GetLua("qe_level"))
        kxbind::CallLuaFunction<void>(*level, "game.OnActivate", active);
    CApplication::OnActivate(active);
}

// ---- end of stop and activation ----

} // namespace game
