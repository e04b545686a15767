// The game's start-up, step by step: the framework and its settings, the main script, the content, the quest and the
// first screen. Each step says why the start stops, where it stops it.
#include "game/App.h"

#include "game/loading/LoadingScreen.h"

#include "anim/Clip.h"
#include "anim/ClipsLoader.h"
#include "anim/particles/ParticleStatistics.h"
#include "anim/particles/ParticlesLoader.h"
#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/files/ContentFile.h"
#include "core/files/PackFileSystem.h"
#include "core/settings/AttributeCheck.h"
#include "core/time/ScriptTimeLimit.h"
#include "game/effects/EffectRegistry.h"
#include "game/player/PlayerData.h"
#include "game/player/options/GameOptions.h"
#include "game/quest/QuestFrame.h"
#include "game/screens/StartScreen.h"
#include "game/services/ReplayRequest.h"
#include "game/sound/GameSoundOutput.h"
#include "game/sound/TrackManager.h"
#include "gui/GuiFilesCheck.h"
#include "platform/GraphicsApi.h"
#include "quest/QuestData.h"
#include "script/bind/CallLua.h"
#include "script/bind/LuaPool.h"
#include "script/lua/FrameworkBinder.h"
#include "script/lua/Lua.h"
#include "sound/AudioManager.h"
#include "sound/ClipSoundOutput.h"
#include "sound/SoundDeclarations.h"
#include "sound/VideoSoundOutput.h"

#include "core/time/TimeManager.h"
#include "graphics/text/FontManager.h"
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "gui/Cursor.h"
#include "gui/WidgetManager.h"
#include "gui/replay/Playback.h"
#include "gui/replay/Record.h"
#include "gui/widgets/EditWidget.h"
#include "platform/SystemIntegration.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace game {

namespace {

// The replay file name lives in a field of 88 narrow characters with its terminator.
constexpr size_t ReplayFileCapacity = 88;

constexpr const char* PropertyFiles[] = {"properties/constants.xml", "properties/effects.xml",
                                         "properties/guitemplates.xml", "properties/gui.xml"};

constexpr const char* NamelessGameText =
    "\"game.xml\" gives no company or no product name (or could not be read): the game has no folder of its own "
    "for its log and saves and cannot start.";

constexpr int DefaultLuaMegabytes = 20;
// The pool size is a 32-bit byte count.
constexpr int MaxLuaMegabytes = 4095;

} // namespace

uint32_t CApp::LuaPoolBytes(const kx::core::CSettingsGroup& settings)
{
    int megabytes = DefaultLuaMegabytes;
    if (settings.ReadValue("lua_memory", megabytes) && (megabytes <= 0 || megabytes > MaxLuaMegabytes)) {
        // Zero would leave every interpreter without memory, and a larger value does not fit the pool.
        KX_LOG("app", kx::diag::LogWarning, "\"lua_memory\" %d is out of range, using %d MB", megabytes,
               DefaultLuaMegabytes);
        megabytes = DefaultLuaMegabytes;
    }
    return static_cast<uint32_t>(megabytes) * 1024u * 1024u;
}

bool CApp::Init()
{
    ReadHoldSwitch();
    if (!StartFramework())
        return false;
    ReadDebugArguments();
    TellIgnoredTestSwitches();
    m_mainTimer = kx::core::CTimeManager::Instance().AttachGroupTimer("main");
    if (!LoadProperties())
        return false;
    CreateMainLua();
    const DesignResolution design = ApplyDesignResolution();
    if (!ReadSavesChoice())
        return false;
    OpenPlayerDataOrWindow(design);
    if (!CheckWindow() || !RunMainScript())
        return false;
    LoadContent();
    if (!LoadQuest())
        return false;
    ShowFirstScreen();
    return true;
}

bool CApp::StartFramework()
{
    // Before the first interpreter exists: the pool takes its size when it is created.
    kxbind::SetLuaPoolSize(LuaPoolBytes(m_settings.GetChild("settings", true)));
    kx::core::CScriptTimeLimit::Configure(m_settings.GetChild("settings", true));
    // Objects declared invisible are not created at all in the game.
    kx::misc::anim::CClip::SetLoadInvisibleObjects(false);

    // A game without both names has no folder of its own: its log and saves would land in the data home or
    // in another program's folder, so it does not start.
    if (m_company.empty() || m_product.empty()) {
        kx::diag::ShowA("Error", NamelessGameText);
        m_exitStatus = 1;
        return false;
    }
    SetSystemIntegration(m_platform.get());

    // Edit widgets: no clipboard keys, and no spaces in what the player types (profile names).
    kx::gui::CEditWidget::EnableClipboard(false);
    kx::gui::CEditWidget::SetForbiddenChars(u" ");

    LimitFPS(60);
    if (!CApplication::Init()) {
        // The copy that runs is in front of the player already; a run asked for images wrote none.
        if (m_otherCopyRunning)
            return m_dumpRun ? StartUpFailed("The game's images were not written: another copy of the game is running.")
                             : false;
        return CannotStart(PlatformFailure(), "the platform layer did not start");
    }
    ConnectToolkit();
    return true;
}

namespace {

// What a start-up script's place holds when that is no file, as the start-up's failure; empty for a file or nothing.
std::string ScriptNotAFile(const char* path)
{
    const std::string what = kx::core::CContentFile::NotAFile(path);
    return what.empty()
               ? what
               : "The game cannot start: its script \"" + std::string(path) + "\" is " + what + ", not a file.";
}

// Said in the log and where the command was typed: the stream then stays there, and the file a maker looks for is
// not written.
void RedirectOrSay(kx::core::CStreamRedirect& redirect, std::FILE* stream, const char* file, const char* name)
{
    if (redirect.Redirect(stream, file))
        return;
    const std::string why = std::strerror(errno);
    KX_LOG("app", kx::diag::LogWarning,
           "cannot send the standard %s to %s in the game's folder (%s): it stays where "
           "it was",
           name, file, why.c_str());
    std::fprintf(stderr, "kxgame: cannot send the standard %s to %s in the game's folder (%s)\n", name, file,
                 why.c_str());
}

} // namespace

void CApp::ReadDebugArguments()
{
    // Said before the output goes to the debug files, so that it reaches the command line.
    const bool replayRuns = CheckReplayRequest(m_arguments, m_debugLevel);
    if (!replayRuns)
        m_jobFailure = "kxgame " + m_arguments[1] + ": the job did not run (its reason was said as the game started)";
    if (m_debugLevel >= DebugLight) {
        // Owner-only: the game's output may carry the player's data.
        RedirectOrSay(m_debugOutput, stdout, "t73_stdout.txt", "output");
        RedirectOrSay(m_debugErrors, stderr, "t73_stderr.txt", "error");
        if (replayRuns && m_arguments.size() >= 3) {
            if (m_arguments[1] == "record")
                m_replayState = StateRecord;
            else if (m_arguments[1] == "playback") {
                m_replayState = StatePlayback;
                // A replay never stops at a box; the text is still logged.
                kx::diag::Supress(true);
            }
            if (m_replayState != StateNormal) {
                // A cut name would record over, or replay, some other file: the request is refused instead.
                if (m_arguments[2].size() >= ReplayFileCapacity) {
                    KX_LOG("app", kx::diag::LogError, "replay file name longer than %zu characters refused: %s",
                           ReplayFileCapacity - 1, m_arguments[2].c_str());
                    m_replayState = StateNormal;
                    m_jobFailure = "kxgame " + m_arguments[1] + ": the file's name is too long (see the log)";
                    kx::diag::Supress(false);
                } else {
                    m_replayFile = m_arguments[2];
                }
            }
        }
    }
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): replay state %u, file \"%s\"", m_replayState,
           m_replayFile.c_str());
}

bool CApp::LoadProperties()
{
    bool guiMissing = false;
    for (const char* file : PropertyFiles) {
        KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): GetSettings().LoadXml(L\"%s\");", file);
        const bool optional = std::string_view(file) == "properties/effects.xml";
        const bool gui = std::string_view(file) == "properties/gui.xml";
        const bool loaded = optional ? m_settings.LoadOptionalXml(file)
                                     : m_settings.LoadXml(file, gui ? kx::core::CSettings::Faults::ToCaller
                                                                    : kx::core::CSettings::Faults::Said);
        // The windows live in "gui.xml": a damaged one would leave the player a black screen, and one read up to
        // an element left open a menu with what came after it missing or in the wrong window.
        if (gui) {
            const kx::core::CSettings::LoadReport& report = m_settings.GetLastLoad();
            guiMissing = report.missing;
            if (!AcceptXml(file, report, loaded, "screens"))
                return false;
        }
        KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): done");
    }
    if (const std::string& start = m_settings.GetChild("settings", true).GetValue("start_screen");
        !start.empty() &&
        &m_settings.GetChild("GUI").GetChildByAttribute("window", "id", start) == &kx::core::CSettingsGroup::Empty()) {
        const std::string text =
            guiMissing ? "The game cannot start: \"properties/gui.xml\", the file of its start screen \"" + start +
                             "\", is missing."
                       : "The game cannot start: its start screen \"" + start +
                             "\" is not a window of \"properties/gui.xml\".";
        return StartUpFailed(text.c_str());
    }
    if (guiMissing)
        KX_LOG("app", kx::diag::LogError,
               "\"properties/gui.xml\" is missing or empty: the game has none of its windows");
    return true;
}

void CApp::CreateMainLua()
{
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): Bind lua");
    m_lua = std::make_unique<kx::lua::CLua>("main", true);
    kx::lua::BindKX(*m_lua);
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): done");
}

CApp::DesignResolution CApp::ApplyDesignResolution()
{
    // Design resolution: 1024 x 768 unless "Constants"/"default_options" gives a positive width or height.
    DesignResolution design{1024, 768};
    if (const kx::core::CSettingsGroup* options = m_settings.GetChild("Constants").GetChildRef("default_options")) {
        // Every window and widget is placed in these units: a side that is given and unusable is named.
        const auto read = [&](const char* id, uint32_t& side) {
            const kx::core::CSettingsGroup& option = options->GetChildByAttribute("option", "id", id);
            const int value = option.GetIntValue("value");
            if (value > 0)
                side = static_cast<uint32_t>(value);
            else if (option.IsValue("value"))
                kx::core::ReportUnreadableValue(option, "value", option.GetValue("value"), "1 or more",
                                                std::to_string(side));
        };
        read("screen_width", design.width);
        read("screen_height", design.height);
    }
    m_renderer->SetSourceResolution(design.width, design.height);
    return design;
}

bool CApp::ReadSavesChoice()
{
    // What stands in its place cannot say whether the game keeps saves: kept by guess, they could be the ones the
    // game turns off.
    if (const std::string failure = ScriptNotAFile("scripts/init.lua"); !failure.empty())
        return StartUpFailed(failure.c_str());
    // A game without this script keeps its saves.
    if (kx::core::CPackFileSystem::Instance().Exists("scripts/init.lua")) {
        if (m_lua->LoadScript("scripts/init.lua"))
            m_savesDisabled = kxbind::CallLuaFunction<bool>(*m_lua, "ShoudDisableSaves");
        // A request to end the game refuses the scripts' calls: one that came before they answered leaves the
        // question open, and until they have said that saves are allowed nothing is written.
        if (!m_savesDisabled && kx::core::CScriptTimeLimit::IsStopRequested()) {
            m_savesDisabled = true;
            KX_LOG("app", kx::diag::LogInfo,
                   "the game was asked to end before its scripts said whether it keeps saves: nothing is saved");
        }
    }
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): saves %s", m_savesDisabled ? "disabled" : "enabled");
    return true;
}

void CApp::OpenPlayerDataOrWindow(DesignResolution design)
{
    // Player data: with saves, the options, profiles and records come from the saves folder and set the
    // screen mode; without, a 1024 x 768 window. Written back in DoShutdown.
    // The options' volumes reach the music tracks and the audio groups when they are applied, saves or not.
    game::CGameOptions::Instance().SetSoundOutput(&game::CGameSoundOutput::Instance());
    // A game that keeps no saves gets no folder for them.
    const std::filesystem::path savesFolder =
        m_savesDisabled ? std::filesystem::path() : game::MakeSavesFolder(GetAppDataFolder());
    m_playerDataOpen = !savesFolder.empty();
    if (m_playerDataOpen) {
        game::OpenPlayerData(savesFolder, design.width, design.height);
    } else {
        ChangeScreenMode(false, true, 1024, 768);
    }
}

// A game whose window or drawing did not start would run on where nobody sees it; a run that only writes the
// game's images needs neither.
bool CApp::CheckWindow()
{
    if (m_dumpRun)
        return true;
    if (!m_platform || !m_platform->GetNativeWindow())
        return CannotStart(PlatformFailure(), "its window could not be created");
    if (!m_rendererAdapter->Renderer().HasDevice())
        return CannotStart("its window has no OpenGL 3.3 to draw with (" + kx::platform::LastDeviceFailure() + ")", "");
    return true;
}

std::string CApp::PlatformFailure() const { return m_platform ? m_platform->GetFailureText() : std::string(); }

bool CApp::CannotStart(const std::string& why, const char* unknown)
{
    return StartUpFailed(("The game cannot start: " + (why.empty() ? std::string(unknown) : why) + ".").c_str());
}

bool CApp::RunMainScript()
{
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): load script main.lua and run it");
    // Without it nothing would ever answer the player ("Init", "Run" and every window's handlers live there).
    if (const std::string failure = ScriptNotAFile("scripts/main.lua"); !failure.empty())
        return StartUpFailed(failure.c_str());
    if (!kx::core::CPackFileSystem::Instance().Exists("scripts/main.lua"))
        return StartUpFailed("The game cannot start: its script \"scripts/main.lua\" is missing.");
    // A script that failed has shown its one box; "Init" is then missing too, which only the log needs to hear.
    m_mainScriptRan = m_lua->LoadScript("scripts/main.lua");
    if (m_mainScriptRan)
        CallScriptInit();
    else
        KX_LOG("lua", kx::diag::LogError, "can't find function Init: scripts/main.lua did not run");
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): done");
    return true;
}

void CApp::LoadContent()
{
    // The game's content after its "Init": the frame counter's font name, particles and clips, the font
    // declarations, textures, sounds, then the fonts themselves.
    m_frameCounter.Configure(m_settings.GetChild("settings", true));
    LoadClips();
    m_resourceDeclarations.LoadFile("properties/fonts.xml", nullptr);
    LoadTextures();
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): sounds");
    kx::core::CSoundDeclarations sounds;
    if (sounds.Load())
        kx::core::CAudioManager::Instance().RegisterSounds(sounds);
    LoadFonts();
    // The windows and looks are read as they open; what is wrong in them beyond one window is said now.
    kx::gui::CheckGuiFiles(m_settings);
    // The clips drawn behind the windows are made once their pictures exist.
    m_backdropClips.Load(m_settings.GetChild("Constants"));
    // The music track groups of "tracks_options"; the scripts prepare and switch them from "Run".
    game::CTrackManager::Instance().Load();
    game::CTrackManager::Instance().CheckSoundGroups(sounds);
    game::CTrackManager::Instance().CheckTrackSounds(sounds);
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): done");
}

bool CApp::AcceptXml(const char* file, const kx::core::CSettings::LoadReport& report, bool loaded, const char* holds)
{
    if (report.endedEarly)
        return StartUpFailed(
            ("The game cannot start: \"" + std::string(file) + "\" is not well-formed (" + report.problem + ").")
                .c_str());
    if (!loaded && !report.missing)
        return StartUpFailed(("The game cannot start: its " + std::string(holds) + " in \"" + file +
                              "\" cannot be read" + (report.problem.empty() ? "" : " (" + report.problem + ")") + ".")
                                 .c_str());
    return true;
}

bool CApp::LoadQuest()
{
    // Read at the start whether the game keeps saves or not: its mistakes are named before any level is asked for,
    // and a quest.xml that is not well-formed or cannot be read stops the start as a gui.xml in that state does
    // (played on, it would lose the levels after the element left open, or all of them, without a word).
    qe::CQuestData& quest = qe::CQuestData::Instance();
    quest.Load(qe::CQuestData::DumpPath, qe::CQuestData::XmlPath, kx::core::CSettings::Faults::ToCaller);
    kx::core::CSettings::LoadReport report = quest.GetXmlLoad();
    // The reader takes an empty file for a missing one. A missing quest.xml is a game without levels (a shipped one
    // may hold its image alone); an empty one is a file that was meant to hold them and cannot be read.
    if (report.missing && kx::core::CContentFile::Exists(qe::CQuestData::XmlPath)) {
        report.missing = false;
        report.problem = "the file is empty";
    } else if (report.missing) {
        KX_LOG("quest", kx::diag::LogError, "\"%s\" is missing: the game has no levels", qe::CQuestData::XmlPath);
    }
    return AcceptXml(qe::CQuestData::XmlPath, report, report.problem.empty(), "levels");
}

void CApp::ShowFirstScreen()
{
    // Quest: its widget types before the first screen is built.
    InitQuestFrame(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(), m_lua.get());
    // The game's window effects registered themselves before main; asking again keeps their registration linked.
    game::RegisterGameEffects();
    m_loadingWindow = ShowLoadingScreen(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(),
                                        m_replayState != StateNormal, [this] { m_handOverPending = true; });
    if (!m_loadingWindow)
        ShowStartScreen(m_settings, m_rendererAdapter->Renderer().GetSourceResolution(), m_mainTimer);
    StartReplay();
}

bool CApp::StartUpFailed(const char* text)
{
    KX_LOG("app", kx::diag::LogError, "%s", text);
    kx::diag::ShowA("Error", text);
    m_exitStatus = 1;
    return false;
}

void CApp::ConnectToolkit()
{
    kx::graphics::CRenderer& renderer = m_rendererAdapter->Renderer();
    m_gameServices->SetRenderer(&renderer);
    // A device reset or shutdown must take the manager's device textures and render targets with it.
    renderer.AddResourceOwner(&kx::core::CTextureManager::Instance());
    renderer.SetFrameObserver(&kx::graphics::CParticleStatistics::Instance());
    kx::gui::CWidgetManager::Instance().SetReplay(&kx::replay::CRecord::Instance(), &kx::replay::CPlayback::Instance());
}

void CApp::LoadTextures()
{
    kx::core::CTextureDeclarations& declarations = kx::core::CTextureDeclarations::Instance();
    // Every picture is declared there: without it each one the game draws is not found, and the file's absence is
    // the one slip to name.
    const char* const xml = kx::core::CTextureDeclarations::XmlPath;
    if (!declarations.LoadBindump()) {
        const std::string what = kx::core::CContentFile::NotAFile(xml);
        if (!what.empty() || !kx::core::CContentFile::Exists(xml))
            KX_LOG("texman", kx::diag::LogError, "%s %s: no picture of the game is declared, none is drawn", xml,
                   what.empty() ? "is missing" : ("is " + what + ", not a file").c_str());
    }
    kx::core::CTextureManager::Instance().BuildTextureInfo(declarations);
    // Unless the player's options chose already, the game's default decides between texture and system cursors;
    // cursors chosen before the textures existed get their images now.
    kx::gui::CCursor& cursor = kx::gui::CCursor::Instance();
    const kx::core::CSettingsGroup* options = m_settings.GetChild("Constants").GetChildRef("default_options");
    const kx::core::CSettingsGroup* custom =
        options ? &options->GetChildByAttribute("option", "id", "custom_cursors") : nullptr;
    if (!m_playerDataOpen && custom && custom->IsValue("value"))
        cursor.EnableCustomCursors(custom->GetBoolValue("value"));
    else if (cursor.IsCustomCursorsEnabled())
        cursor.LoadCursors();
}

void CApp::LoadClips()
{
    kx::misc::anim::SetClipSounds(&kx::core::CClipSoundOutput::Instance());
    kx::graphics::IVideoSound::Set(&kx::core::CVideoSoundOutput::Instance());
    // Particle objects of the clips find their effects in the particle declarations.
    kx::misc::anim::CParticlesLoader::Instance().Load();
    kx::misc::anim::CClipsLoader::Instance().Load();
}

void CApp::LoadFonts()
{
    uint32_t fonts = 0;
    kx::core::CFontManager::Instance().LoadGroup(m_resourceDeclarations.GetRoot(), &fonts);
    KX_LOG("app", kx::diag::LogTrace, "CApp::Init(): %u fonts declared, %zu loaded", fonts,
           kx::core::CFontManager::Instance().GetItemCount());
}

} // namespace game
