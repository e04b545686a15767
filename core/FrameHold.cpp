#include "core/FrameHold.h"

#include "core/StopRequest.h"

#include <atomic>

namespace kx::core {

namespace {

std::atomic<uint32_t> g_releases{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

void OnRelease(int) { g_releases.fetch_add(1); }

// Set while a hold writes its own lines, which name the text they are about and would hold again.
thread_local bool t_saying = false;
struct Saying {
    Saying() { t_saying = true; }
    ~Saying() { t_saying = false; }
};

} // namespace

CFrameHold::CFrameHold(std::vector<std::string> texts, PauseTime pauseTime)
    : m_texts(std::move(texts)), m_pauseTime(std::move(pauseTime))
{
    struct sigaction release {};
    release.sa_handler = &OnRelease;
    sigemptyset(&release.sa_mask);
    release.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &release, &m_previous);
    std::string list;
    for (const std::string& text : m_texts)
        list += (list.empty() ? "\"" : ", \"") + text + "\"";
    // Said before watching: the line names every text.
    KX_LOG("app", diag::LogInfo, "the game holds at the frame after each line holding %s, until SIGUSR1", list.c_str());
    m_watch = diag::CLogger::Instance().WatchLines([this](std::string_view line) { Note(line); });
}

CFrameHold::~CFrameHold()
{
    m_watch.Reset();
    ::sigaction(SIGUSR1, &m_previous, nullptr);
    if (m_held)
        m_pauseTime(false);
}

std::vector<std::string> CFrameHold::SplitTexts(std::string_view list)
{
    std::vector<std::string> texts;
    while (!list.empty()) {
        const size_t bar = list.find('|');
        const std::string_view text = list.substr(0, bar);
        if (!text.empty())
            texts.emplace_back(text);
        list.remove_prefix(bar == std::string_view::npos ? list.size() : bar + 1);
    }
    return texts;
}

void CFrameHold::Note(std::string_view line)
{
    if (t_saying)
        return;
    for (const std::string& text : m_texts) {
        if (line.find(text) == std::string_view::npos)
            continue;
        std::lock_guard lock(m_mutex);
        m_pending.push_back({text, std::string(line)});
        return;
    }
}

bool CFrameHold::HoldsFrame()
{
    if (IsStopRequested()) {
        // The game's close runs on its own time; what was still to hold at is of no use to anyone.
        if (m_held)
            LetGo("ends: the game is asked to end");
        std::lock_guard lock(m_mutex);
        m_pending.clear();
        return false;
    }
    if (m_held) {
        if (g_releases.load() == m_releasesAtHold)
            return true;
        LetGo("is let go");
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty())
            return false;
        m_holding = std::move(m_pending.front());
        m_pending.pop_front();
    }
    // Counted before the line that a test waits for: a release sent once the line is read is this hold's.
    m_releasesAtHold = g_releases.load();
    m_pauseTime(true);
    m_held = true;
    m_heldSince = std::chrono::steady_clock::now();
    {
        const Saying saying;
        KX_LOG("app", diag::LogInfo, "held at \"%s\": %s", m_holding.text.c_str(), m_holding.line.c_str());
    }
    diag::CLogger::Instance().Flush();
    return true;
}

void CFrameHold::LetGo(const char* how)
{
    m_held = false;
    m_pauseTime(false);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_heldSince).count();
    const Saying saying;
    KX_LOG("app", diag::LogInfo, "the hold at \"%s\" %s after %.1f s", m_holding.text.c_str(), how, seconds);
}

} // namespace kx::core
