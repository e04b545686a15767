#include "game/App.h"

#include "core/diag/Logger.h"
#include "core/time/FrameTiming.h"
#include "graphics/Renderer.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The game's test switches, and its own measuring: the note of its first presented frame (the end of the start-up)
// and the frame-rate and raw-draw measurements that the benchmarks ask for through the environment.

namespace game {

namespace {

// The environment variables only the tests and benchmarks set. They take effect from debug level 2 on, a level a
// shipped game does not start with: a player's environment must not stop the game at a log line or end it after its
// first frame.
constexpr const char* TestSwitches[] = {"KX_HOLD_AT", "KX_EXIT_AFTER_FIRST_FRAME", "KX_MEASURE_FRAMES_SECONDS",
                                        "KX_MEASURE_FROM", "KX_MEASURE_RAW_DRAW"};

} // namespace

const char* CApp::TestSwitch(const char* name) const
{
    return m_debugLevel >= DebugLight ? std::getenv(name) : nullptr;
}

// Once the log is open: a test that set a switch for a game of too low a level finds why nothing happened.
void CApp::TellIgnoredTestSwitches() const
{
    if (m_debugLevel >= DebugLight)
        return;
    for (const char* name : TestSwitches)
        if (std::getenv(name))
            KX_LOG("app", kx::diag::LogWarning,
                   "test switch %s ignored: it needs debug=\"2\" in game.xml (the game runs at debug level %u)", name,
                   m_debugLevel);
}

// With "KX_HOLD_AT" = text[|text...] the game holds at the frame after each log line holding one of the texts until
// SIGUSR1 lets it go on: the game tests look at screens that last a fixed time (core/FrameHold.h). From the start,
// so that the loading's lines can be held at too; without the switch no handler for SIGUSR1 is set.
void CApp::ReadHoldSwitch()
{
    const char* texts = TestSwitch("KX_HOLD_AT");
    HoldAtLines(kx::core::CFrameHold::SplitTexts(texts ? texts : ""));
}

void CApp::NoteFirstFrame()
{
    // The update after the first drawn frame comes after that frame was presented.
    if (m_firstFrameNoted || m_framesDrawn == 0)
        return;
    m_firstFrameNoted = true;
    KX_LOG("app", kx::diag::LogInfo, "first frame presented");
    // Start-up timing runs the game up to this point only.
    if (const char* exit = TestSwitch("KX_EXIT_AFTER_FIRST_FRAME"); exit && std::string_view(exit) == "1")
        Shutdown();
}

// With "KX_MEASURE_FRAMES_SECONDS" = s the game runs without its frame limiter, lets two seconds pass for the
// loading to settle, counts the frames drawn in the next s seconds, logs their rate and where their time went, and
// ends: the benchmarks' view of how fast the game can draw. With "KX_MEASURE_FROM" = text the settling starts
// when a log line holds the text (a game's scripts say where the player is) and lasts half a second; until then the
// game runs at its usual rate, so that recorded input plays back as it was recorded. With "KX_MEASURE_RAW_DRAW" = 1
// the last frame's drawing calls are then replayed straight through the renderer for as long: the same textures
// at the same places with nothing deciding what to draw.
void CApp::MeasureFrameRate()
{
    using Clock = std::chrono::steady_clock;
    if (!m_firstFrameNoted || m_measureSeconds < 0)
        return;
    if (m_measureSeconds == 0) {
        const char* text = TestSwitch("KX_MEASURE_FRAMES_SECONDS");
        const double seconds = text ? std::atof(text) : 0;
        if (!(seconds > 0 && seconds <= 3600)) {
            m_measureSeconds = -1;
            return;
        }
        m_measureSeconds = seconds;
        const char* from = TestSwitch("KX_MEASURE_FROM");
        m_measureWaiting = from && *from;
        if (m_measureWaiting) {
            // Said before watching: the line names the text it waits for and would match itself.
            KX_LOG("app", kx::diag::LogInfo, "frame rate measurement waits for \"%s\"", from);
            m_measureWatch =
                kx::diag::CLogger::Instance().WatchLines([this, text = std::string(from)](std::string_view line) {
                    if (line.find(text) != std::string_view::npos)
                        m_measureLineSeen.store(true);
                });
        } else {
            StartSettling(2);
        }
        return;
    }
    if (m_measureWaiting) {
        if (!m_measureLineSeen.load())
            return;
        m_measureWaiting = false;
        m_measureWatch.Reset();
        StartSettling(0.5);
        return;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - m_measureStart).count();
    if (m_measureFirstFrame == 0) {
        if (elapsed >= m_measureSettle) {
            m_measureFirstFrame = m_framesDrawn;
            m_measureStart = Clock::now();
            kx::core::CFrameTiming::Enable(true);
        }
        return;
    }
    if (elapsed < m_measureSeconds)
        return;
    const std::array<double, kx::core::CFrameTiming::PartCount> spent = kx::core::CFrameTiming::Seconds();
    kx::core::CFrameTiming::Enable(false);
    const uint64_t frames = m_framesDrawn - m_measureFirstFrame;
    KX_LOG("app", kx::diag::LogInfo, "measured frame rate: %.1f frames per second (%llu frames in %.2f s)",
           double(frames) / elapsed, static_cast<unsigned long long>(frames), elapsed);
    const auto perFrame = [&](kx::core::CFrameTiming::Part part) {
        return frames ? spent[part] * 1000.0 / double(frames) : 0.0;
    };
    using Timing = kx::core::CFrameTiming;
    KX_LOG("app", kx::diag::LogInfo,
           "measured frame time: %.3f ms; scripts %.3f ms, widgets %.3f ms, quest %.3f ms, drawing submission "
           "%.3f ms, the rest %.3f ms",
           frames ? elapsed * 1000.0 / double(frames) : 0.0, perFrame(Timing::Scripts), perFrame(Timing::Widgets),
           perFrame(Timing::Quest), perFrame(Timing::Submission), perFrame(Timing::Other));
    if (const char* raw = TestSwitch("KX_MEASURE_RAW_DRAW"); raw && std::string_view(raw) == "1")
        MeasureRawDraw(m_measureSeconds);
    m_measureSeconds = -1;
    Shutdown();
}

void CApp::StartSettling(double seconds)
{
    m_measureSettle = seconds;
    m_measureStart = std::chrono::steady_clock::now();
    LimitFPS(0);
}

// One frame drawn as usual is recorded, then replayed in a loop that runs nothing else: no update of the game can
// unload a texture the recording borrows.
void CApp::MeasureRawDraw(double seconds)
{
    using Clock = std::chrono::steady_clock;
    kx::graphics::CRenderer& renderer = m_rendererAdapter->Renderer();
    std::vector<kx::graphics::RecordedDraw> draws;
    renderer.SetDrawRecording(&draws);
    Render();
    renderer.SetDrawRecording(nullptr);
    size_t vertices = 0;
    for (const kx::graphics::RecordedDraw& draw : draws)
        vertices += draw.vertices.size();
    uint64_t frames = 0;
    const Clock::time_point start = Clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        if (!renderer.BeginScene())
            break;
        renderer.ReplayDraws(draws);
        renderer.EndScene();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (frames == 0) {
        KX_LOG("app", kx::diag::LogWarning, "raw draw measurement: the renderer could not begin a frame");
        return;
    }
    KX_LOG("app", kx::diag::LogInfo,
           "measured raw draw rate: %.1f frames per second (%llu frames in %.2f s; %zu drawing calls, %zu vertices "
           "a frame)",
           double(frames) / elapsed, static_cast<unsigned long long>(frames), elapsed, draws.size(), vertices);
}

} // namespace game
