#include "core/Application.h"

#include "core/diag/Logger.h"
#include "core/diag/MessageBox.h"
#include "core/diag/RepeatedReports.h"
#include "core/files/PackFileSystem.h"
#include "core/files/UserFolders.h"
#include "core/text/StringTable.h"
#include "core/text/TextConversion.h"
#include "core/time/FrameTiming.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace kx::core {

namespace {

constexpr uint32_t OpaqueBlack = 0xFF000000u;
constexpr const char* PackRefusedText = "game.pack is invalid: the game's files are read from its folder instead.";
constexpr auto InactiveSleep = std::chrono::milliseconds(50);

std::u16string AsciiToWide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

} // namespace

CApplication* CApplication::s_instance = nullptr;

CApplication::CApplication(std::unique_ptr<CRendererPort> renderer, std::unique_ptr<CApplicationServices> services)
    : m_renderer(std::move(renderer)), m_services(std::move(services))
{
    if (!m_services)
        m_services = std::make_unique<CApplicationServices>();
    // The process-wide random generator starts from the time manager's clock.
    std::srand(m_services->GetTime());
    s_instance = this;
    m_services->LoadStringTable();

    m_settings.LoadXml("game.xml");
    const CSettingsGroup& settings = m_settings.GetChild("settings", true);
    settings.ReadValue("debug", m_debugLevel);
    // A missing string is named where it was asked for: the line of <settings>, then the attribute.
    const int line = CSettings::LineOf(settings);
    const std::string place = line > 0 ? "game.xml, line " + std::to_string(line) + ", " : "game.xml, ";
    const auto localised = [&](const char* name) {
        const std::string& text = settings.GetStringValue(name);
        const misc::CStringTable::CAskedIn asked(place + name);
        return text.empty() ? std::u16string() : m_services->Localise(misc::Utf8ToWide(text));
    };
    m_company = localised("company");
    m_product = localised("product");
    settings.ReadValue("version", m_version);
    m_windowTitle = localised("window_title");
    if (m_windowTitle.empty()) {
        m_windowTitle = m_product + u" " + AsciiToWide(std::to_string(m_version / 100)) + u"." +
                        AsciiToWide(std::to_string(m_version % 100));
    }

    m_appDataFolder = ComputeAppDataFolder(m_company, m_product);
    // Owner-only: nothing here is for other users of the machine. The folder is one copy's before anything is
    // written there: two copies on one player's data would write over each other's saves (the runtime folder's
    // lock in Init misses a copy started from another session).
    if (!m_appDataFolder.empty())
        LockDataFolder();
    // The archive is checked when the string table and "game.xml" are read, before there is a log: its
    // refusal is told now.
    if (CPackFileSystem::Instance().WasRefused())
        diag::ShowA("Error", PackRefusedText);
    misc::CStringTable::Instance().TellLoadProblems();
    KX_LOG("app", diag::LogInfo, "app created");
}

CApplication::~CApplication()
{
    CApplication::DoShutdown();
    KX_LOG("app", diag::LogInfo, "app destroyed");
    diag::CLogger::Instance().Flush();
    if (s_instance == this)
        s_instance = nullptr;
}

void CApplication::LockDataFolder()
{
    // A folder that cannot be made is told by the lock, which cannot open it either.
    CreateOwnerOnlyTree(m_appDataFolder);
    const CFolderLock::Result result = m_dataFolderLock.Take(m_appDataFolder);
    if (result == CFolderLock::Result::Held) {
        m_dataFolderHeld = true;
        return;
    }
    // Whoever started the game hears of a folder it runs without: on standard error, which is the one place left when
    // no log can be written.
    const auto say = [&](diag::LogLevel level, const char* consequence) {
        const std::string text = "the player's data folder \"" + m_appDataFolder.string() + "\" " +
                                 m_dataFolderLock.Problem() + ": " + consequence;
        KX_LOG("app", level, "%s", text.c_str());
        std::fprintf(stderr, "%s\n", text.c_str());
    };
    if (result == CFolderLock::Result::Unreachable)
        return say(diag::LogError, "the game runs without its log, and cannot save");
    m_appDataFolder = m_dataFolderLock.Name();
    diag::CLogger::Instance().Open(m_appDataFolder / "log.kxlog");
    if (result == CFolderLock::Result::Unlockable)
        say(diag::LogWarning, "the game runs without its lock, and a second copy would not be kept off this data");
}

std::filesystem::path CApplication::ComputeAppDataFolder(const std::u16string& company, const std::u16string& product)
{
    const std::filesystem::path home = GetUserDataHome();
    if (home.empty())
        return {};
    const std::string safeCompany = SanitizePathComponent(misc::WideToUtf8Uncapped(company));
    const std::string safeProduct = SanitizePathComponent(misc::WideToUtf8Uncapped(product));
    // Without both names the folder would be the data home itself or a bare folder of one name, where other
    // programs keep their own "log.kxlog" and "saves": a nameless game has no folder at all.
    if (safeCompany.empty() || safeProduct.empty())
        return {};
    return home / safeCompany / safeProduct;
}

void CApplication::SetSystemIntegration(CSystemIntegration* integration)
{
    m_system = integration;
    if (m_system)
        m_system->SetClient(this);
}

bool CApplication::Init()
{
    KX_LOG("app", diag::LogInfo, "app init...");
    m_renderer->EnumerateResolutions();
    m_services->RegisterStandardWidgets();
    const CSettingsGroup& settings = m_settings.GetChild("settings", true);
    const bool allOnDemand = settings.IsValue("all_on_demand") ? settings.GetBoolValue("all_on_demand") : true;
    if (!m_system) {
        KX_LOG("app", diag::LogError, "error in m_SystemIntegration->Init");
        return false;
    }
    // Asked first either way: a running copy of this session comes to the front.
    const bool firstInSession = m_system->CheckSingleInstance();
    if (!firstInSession || m_dataFolderHeld) {
        // Whoever started this one learns why nothing opened. The log is the running copy's: this one has none.
        static constexpr const char* Running =
            "another copy of the game is already running: it was brought to the front";
        static constexpr const char* RunningElsewhere =
            "another copy of the game is already running on this player's data (started from another session): "
            "this one ends";
        const char* text = firstInSession ? RunningElsewhere : Running;
        KX_LOG("app", diag::LogWarning, "%s", text);
        std::fprintf(stderr, "%s\n", text);
        m_otherCopyRunning = true;
        return false;
    }
    if (!m_system->Init()) {
        KX_LOG("app", diag::LogError, "error in m_SystemIntegration->Init");
        return false;
    }
    m_services->SetTexturesOnDemand(allOnDemand);
    m_services->SetSoundsOnDemand(allOnDemand);
    KX_LOG("app", diag::LogInfo, "app init complete...");
    return true;
}

void CApplication::DoLoad()
{
    KX_LOG("app", diag::LogTrace, "CApplication::DoLoad() start");
    m_loadingStepsTotal = 0;
    m_loadingStepsDone = 0;
    KX_LOG("app", diag::LogTrace, "CApplication::DoLoad() end");
}

void CApplication::Load()
{
    KX_LOG("app", diag::LogInfo, "loading...");
    m_state = StateLoading;
    DoLoad();
    if (m_state != StateShutDown)
        m_state = StateRunning;
    KX_LOG("app", diag::LogInfo, "loading complete");
}

void CApplication::Run()
{
    if (m_system)
        m_system->Run();
}

namespace {
// Inside OnStop: a Stop from the close itself (a script's quest.OnClose that stops or quits the game) only ends the
// loop; it ran the close again, nested, until the scripts' host stack was full. Stop runs on the main thread only.
bool g_inOnStop = false;
} // namespace

void CApplication::Stop()
{
    if (!g_inOnStop) {
        g_inOnStop = true;
        OnStop();
        g_inOnStop = false;
    }
    if (m_system)
        m_system->Stop();
}

void CApplication::DoShutdown()
{
    if (m_shutDown)
        return;
    KX_LOG("app", diag::LogTrace, "shutdown...");
    m_state = StateShutDown;
    m_services->ReleaseWindows();
    m_renderer->ReleaseDeviceResources(false);
    if (m_system) {
        m_system->Release();
        m_system->ConfineCursor(false);
    }
    m_services->StopFrameLimiter();
    m_shutDown = true;
    // A fault that kept coming back until now says how often since its last line.
    diag::FlushRepeatedReports();
    KX_LOG("app", diag::LogInfo, "shutdown complete...");
}

void CApplication::OnDisplayLost()
{
    KX_LOG("app", diag::LogInfo, "shutdown after the display was lost: the log ends here");
    diag::CLogger::Instance().Close();
}

void CApplication::GetRendererMode(uint32_t& width, uint32_t& height, bool& is32Bit) const
{
    width = m_renderer->GetWidth();
    height = m_renderer->GetHeight();
    is32Bit = m_renderer->Is32BPP();
}

bool CApplication::ChangeScreenMode(bool fullScreen, bool is32Bit, uint32_t width, uint32_t height)
{
    m_screenWidth = width;
    m_screenHeight = height;
    OnScreenModeChanging(fullScreen, is32Bit, width, height);

    const uint32_t oldWidth = m_renderer->GetWidth();
    const uint32_t oldHeight = m_renderer->GetHeight();
    const bool old32 = m_renderer->Is32BPP();
    const bool oldFullScreen = m_renderer->IsFullscreen();

    if ((width == 0 || height == 0) && m_system) {
        m_system->GetDesktopSize(width, height);
        fullScreen = true;
        is32Bit = true;
    }
    if (fullScreen) {
        const ScreenMode mode = MatchFullScreenMode(m_renderer->GetAvailableResolutions(), width, height, is32Bit);
        width = mode.width;
        height = mode.height;
        is32Bit = mode.bpp32;
    }
    // The switch moves the window under the pointer, and the system may move the pointer with it: the player's
    // pointer stays on the place of the picture it was on (the check box just clicked).
    const std::optional<misc::Vector<float>> pointer = PointerOnPicture();
    m_services->PauseTime();
    if (oldFullScreen && !fullScreen)
        m_renderer->PrepareWindowedSwitch(width, height);
    if (!fullScreen && m_system) {
        WindowFitInput fit;
        fit.width = width;
        fit.height = height;
        misc::Rect<int> outer{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
        m_system->AdjustWindowRect(outer);
        fit.outerWidth = outer.Width;
        fit.outerHeight = outer.Height;
        m_system->GetScreenDpi(fit.dpiX, fit.dpiY);
        misc::Rect<int> work;
        m_system->GetWorkArea(work);
        fit.workWidth = work.Width;
        fit.workHeight = work.Height;
        uint32_t sourceWidth = 0, sourceHeight = 0;
        m_renderer->GetSourceResolution(sourceWidth, sourceHeight);
        fit.designAspect = sourceHeight ? static_cast<float>(sourceWidth) / static_cast<float>(sourceHeight) : 0.0f;
        FitWindowedSize(fit, width, height);
    }
    KX_LOG("app", diag::LogInfo, "change screen mode...");

    bool changed = false;
    const bool ok = m_system && m_system->CreateMainWindow(fullScreen, is32Bit, width, height) &&
                    m_renderer->InitWindow(fullScreen, is32Bit, width, height);
    if (ok) {
        changed = width != oldWidth || height != oldHeight || is32Bit != old32 || fullScreen != oldFullScreen;
        KX_LOG("app", diag::LogInfo, "screen mode changed");
        if (changed)
            OnScreenModeChanged(fullScreen, is32Bit, width, height);
        if (pointer)
            PutPointerOnPicture(*pointer);
    }
    m_services->ResumeTime();
    m_minimized = false;
    UpdateActivity();
    if (ok)
        KX_LOG("app", diag::LogInfo, "change screen mode complete");
    return ok && changed;
}

std::optional<misc::Vector<float>> CApplication::PointerOnPicture() const
{
    if (!m_system)
        return std::nullopt;
    misc::Vector<int> point;
    m_system->GetCursorPos(point);
    m_system->ScreenToClient(point);
    misc::Rect<int> client;
    m_system->GetClientRect(client);
    float sx = 0, sy = 0;
    m_renderer->GetScale(sx, sy);
    if (point.X < 0 || point.Y < 0 || point.X >= client.Width || point.Y >= client.Height || !(sx > 0 && sy > 0))
        return std::nullopt;
    // A pixel shows what lies at its centre.
    const misc::FloatRect active = m_renderer->GetActiveRect();
    return misc::Vector<float>((float(point.X) + 0.5f - active.X) / sx, (float(point.Y) + 0.5f - active.Y) / sy);
}

void CApplication::PutPointerOnPicture(const misc::Vector<float>& design)
{
    float sx = 0, sy = 0;
    m_renderer->GetScale(sx, sy);
    misc::Rect<int> client;
    m_system->GetClientRect(client);
    if (!(sx > 0 && sy > 0) || client.Width <= 0 || client.Height <= 0)
        return;
    const misc::FloatRect active = m_renderer->GetActiveRect();
    const auto pixel = [](float v, int size) { return std::clamp(int(std::floor(v)), 0, size - 1); };
    m_system->SetCursorPosInWindow(
        {pixel(design.X * sx + active.X, client.Width), pixel(design.Y * sy + active.Y, client.Height)});
}

void CApplication::Update()
{
    if (!IsActive()) {
        std::this_thread::sleep_for(InactiveSleep);
        if (m_state != StateLoading && m_state != StateLoadingInactive)
            return;
    }
    m_services->WaitForFrame();
    // A held frame is drawn but updates nothing; a quit request still ends the game.
    if (m_frameHold && m_frameHold->HoldsFrame()) {
        EndIfQuitRequested();
        return;
    }
    m_services->PlaybackTick();
    m_services->LuaGarbageStep();
    {
        const CFrameTiming::Scope timing(CFrameTiming::Widgets);
        m_services->SwitchAndUpdateWindow();
        m_services->UpdateTime();
    }
    m_services->UpdateAudio();
    m_services->TexturePreloadStep();
    OnUpdate();
    if (m_system) {
        misc::Vector<int> cursor;
        m_system->GetCursorPos(cursor);
        m_system->ScreenToClient(cursor);
        misc::Rect<int> client;
        m_system->GetClientRect(client);
        if (cursor.X >= 0 && cursor.X < client.Width && cursor.Y >= 0 && cursor.Y < client.Height)
            m_services->UpdateCursor();
    }
    EndIfQuitRequested();
}

void CApplication::EndIfQuitRequested()
{
    if (m_quitRequested && !m_shutDown) {
        DoShutdown();
        // Nothing else would end the loop after a quit request.
        if (m_system)
            m_system->Stop();
    }
}

void CApplication::HoldAtLines(std::vector<std::string> texts)
{
    m_frameHold.reset();
    if (texts.empty())
        return;
    m_frameHold = std::make_unique<CFrameHold>(std::move(texts), [this](bool pause) {
        if (pause)
            m_services->PauseTime();
        else
            m_services->ResumeTime();
    });
}

void CApplication::Render()
{
    if (!m_minimized)
        m_renderer->ApplyPendingModeChange();
    if (m_shutDown || m_minimized || !m_activated)
        return;
    if (!m_renderer->BeginScene())
        return;
    Draw();
    m_services->DrawReplayIndicators();
    if (IsActive())
        m_services->DrawCursor();
    DrawLetterboxBars();
    const CFrameTiming::Scope timing(CFrameTiming::Submission);
    m_renderer->EndScene();
}

void CApplication::Draw()
{
    const CFrameTiming::Scope timing(CFrameTiming::Widgets);
    m_services->DrawWindow();
}

void CApplication::DrawLetterboxBars()
{
    const misc::FloatRect active = m_renderer->GetActiveRect();
    uint32_t sourceWidth = 0, sourceHeight = 0;
    m_renderer->GetSourceResolution(sourceWidth, sourceHeight);
    float sx = 1, sy = 1;
    m_renderer->GetScale(sx, sy);
    const auto W = static_cast<float>(sourceWidth);
    const auto H = static_cast<float>(sourceHeight);
    if (active.X > 0 && sx > 0) {
        const float b = active.X / sx;
        m_renderer->FillRect({-b, 0, b, H}, OpaqueBlack);
        m_renderer->FillRect({W, 0, b, H}, OpaqueBlack);
    } else if (active.Y > 0 && sy > 0) {
        const float b = active.Y / sy;
        m_renderer->FillRect({0, -b, W, b}, OpaqueBlack);
        m_renderer->FillRect({0, H, W, b}, OpaqueBlack);
    }
}

void CApplication::UpdateActivity()
{
    const bool active = m_activated && !m_minimized;
    if (active == m_active)
        return;
    m_active = active;
    // While loading, time keeps running when the window loses the activation; a resume only undoes a pause
    // made here, so the time manager's pause count stays balanced.
    if (!active && m_state != StateLoading) {
        m_services->PauseTime();
        m_timePausedByActivity = true;
    } else if (active && m_timePausedByActivity) {
        m_services->ResumeTime();
        m_timePausedByActivity = false;
    }
    if (active) {
        if (m_state == StateLoadingInactive)
            m_state = StateLoading;
        if (m_mediaPaused) {
            m_services->PauseAllSounds(false);
            m_services->ResumeCurrentVideo();
            m_services->PauseAllMovies(false);
            m_mediaPaused = false;
        }
    } else {
        if (m_renderer->IsFullscreen() && m_state == StateLoading)
            m_state = StateLoadingInactive;
        m_services->ReleaseMouseCapture();
        if (m_system) {
            m_system->ConfineCursor(false);
            m_system->ApplyCursor(true);
        }
        if (!m_mediaPaused) {
            m_services->PauseAllSounds(true);
            m_services->PauseCurrentVideo();
            m_services->PauseAllMovies(true);
            m_mediaPaused = true;
        }
    }
    OnActivate(active);
}

void CApplication::OnWindowMessage()
{
    if (!m_system)
        return;
    WindowMessage& message = m_system->GetCurrentMessage();
    if (m_shutDown) {
        m_system->DefaultWindowProc();
        return;
    }
    switch (message.message) {
    case MsgSize: {
        if (message.wParam == SizeMaximized) {
            // The window keeps its size: maximising is refused.
            m_system->ShowMainWindow(ShowCommandRestore);
            return;
        }
        const bool minimized = message.wParam == SizeMinimized;
        if (minimized != m_minimized) {
            m_minimized = minimized;
            if (minimized && !m_mediaPaused) {
                m_services->PauseAllSounds(true);
                m_services->PauseAllMovies(true);
                m_mediaPaused = true;
            } else if (!minimized && m_mediaPaused) {
                m_services->PauseAllSounds(false);
                m_services->PauseAllMovies(false);
                m_mediaPaused = false;
            }
        }
        UpdateActivity();
        break;
    }
    case MsgClose:
    case MsgQuit:
    case MsgEndSession:
        Stop();
        break;
    case MsgActivateApp:
        m_activated = message.wParam != 0;
        UpdateActivity();
        break;
    case MsgSetCursor:
        m_services->ReapplyCursor();
        break;
    case MsgKeyDown: {
        const uint32_t held = m_system->GetKeyboardModifiers();
        if ((held & ModifierAlt) && (held & ModifierCtrl) &&
            (message.wParam == VkKeyA + ('P' - 'A') || message.wParam == VkF1)) {
            if (m_services->IsPlaybackPlaying())
                m_services->StopPlayback();
            else
                m_services->StartPlayback("replay");
            message.result = 1;
            return;
        }
        break;
    }
    default:
        break;
    }
    if (IsActive())
        m_services->HandleWindowMessage(message);
    m_system->DefaultWindowProc();
}

} // namespace kx::core
