#include "core/diag/Logger.h"

#include "core/files/FileFunctions.h"
#include "core/files/KeptFolders.h"
#include "core/files/OpenOwnerOnly.h"

#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"
#include "core/text/TextConversion.h"
#include "core/text/TextFormat.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>

namespace kx::diag {

namespace {

// Copies what the log holds into a fresh owner-only file (nothing when the log is empty). Read through a descriptor
// of its own: the log's is opened for writing only.
void KeepPrevious(int fd, const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::lseek(fd, 0, SEEK_END) <= 0)
        return;
    const int in = core::OpenPath(from.string(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return;
    const int out = core::OpenOwnerOnly(to.string(), false);
    char buffer[65536];
    bool writing = out >= 0;
    for (ssize_t got; writing && (got = ::read(in, buffer, sizeof buffer)) > 0;)
        for (ssize_t put = 0; writing && put < got;) {
            const ssize_t wrote = ::write(out, buffer + put, size_t(got - put));
            writing = wrote > 0;
            put += wrote;
        }
    if (out >= 0)
        ::close(out);
    ::close(in);
}

uint32_t SteadyTickMs()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

// The signals that end the process with lines still in the buffer. SIGTERM, SIGINT and SIGHUP are not among them:
// the game's own stop handlers (core/StopRequest) take them as a request to close in its orderly way, which closes
// the log, and when that close does not end in time end the process themselves, the buffered lines written first.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(FatalSignals)];

// The signal stays blocked while the handler runs (no SA_NODEFER): one sent again here waits for its return.
void OnFatalSignal(int signal, siginfo_t* info, void*)
{
    // The scripts' commands go first: the process may not get further than that.
    kx::core::KillCommandGroups();
    CLogger::Instance().WriteBufferedForSignal();
    // Whoever handled the signal before (a sanitizer, the default action) gets it as it came, where it came: a
    // sanitizer's report or a core dump then shows the faulting instruction, not this handler. A fault happens again
    // once the handler returns, as the instruction runs again; a signal that was sent (kill, abort) is sent again as
    // it was, and comes when the handler returns.
    for (size_t i = 0; i < std::size(FatalSignals); ++i)
        if (FatalSignals[i] == signal)
            ::sigaction(signal, &g_previous[i], nullptr);
    if (info->si_code <= 0)
        ::syscall(SYS_rt_tgsigqueueinfo, ::getpid(), ::gettid(), signal, info);
}

// The handler's stack when the thread's own has run out (a recursion too deep, in a script's C call or ours): without
// one the kernel cannot run the handler there and ends the process, the buffered lines lost. Each thread that opens the
// log gets one (the game's main thread, which runs the scripts); one a sanitizer gave it already is kept. Room for the
// handler, and for a sanitizer's report on the fault that follows it.
constexpr size_t kSignalStackBytes = 256 * 1024;

void GiveThreadASignalStack()
{
    stack_t current{};
    if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    void* memory =
        ::mmap(nullptr, kSignalStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return;
    // Kept for the thread's life, and past it: a thread that ends never unmaps it, a few of them at most.
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kSignalStackBytes;
    if (::sigaltstack(&stack, nullptr) != 0)
        ::munmap(memory, kSignalStackBytes);
}

void InstallFatalSignalHandlers()
{
    GiveThreadASignalStack();
    static std::once_flag once;
    std::call_once(once, [] {
        for (size_t i = 0; i < std::size(FatalSignals); ++i) {
            struct sigaction action {};
            action.sa_sigaction = OnFatalSignal;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_SIGINFO | SA_ONSTACK;
            ::sigaction(FatalSignals[i], &action, &g_previous[i]);
        }
    });
}

thread_local CLogger::CKeepWhileClosed* t_hold = nullptr;

} // namespace

CLogger::CKeepWhileClosed::CKeepWhileClosed() : m_outer(std::exchange(t_hold, this)) {}

CLogger::CKeepWhileClosed::~CKeepWhileClosed() { t_hold = m_outer; }

bool CLogger::WouldDiscard() const { return !IsOpen() && !t_hold; }

std::vector<CLogger::HeldLine> CLogger::CKeepWhileClosed::Take()
{
    if (m_leftOut > 0)
        m_lines.push_back({"log", LogWarning,
                           "left out " + std::to_string(m_leftOut) + " lines logged before the log opened (past the " +
                               std::to_string(kHeldBytes / 1024) + " KB kept of them)"});
    m_bytes = 0;
    m_leftOut = 0;
    return std::exchange(m_lines, {});
}

bool CLogger::Held(const char* channel, int level, std::string_view text)
{
    if (IsOpen() || !t_hold)
        return false;
    CKeepWhileClosed& hold = *t_hold;
    // An error is kept past the bound: it says why what follows went wrong, and a reading makes few of them.
    if (level < LogError && hold.m_bytes + text.size() > kHeldBytes) {
        ++hold.m_leftOut;
        return true;
    }
    hold.m_bytes += text.size();
    hold.m_lines.push_back({channel, level, std::string(text)});
    return true;
}

CLogger& CLogger::Instance()
{
    // Never destroyed: threads and static destructors may still log during exit.
    static CLogger* logger = new CLogger();
    return *logger;
}

CLogger::CLogger() : m_tick(SteadyTickMs)
{
    // A fork taken while another thread holds the buffer must not leave the child's copy locked for good.
    ::pthread_atfork([] { Instance().m_mutex.lock(); }, [] { Instance().m_mutex.unlock(); },
                     [] {
                         CLogger& self = Instance();
                         self.m_mutex.unlock();
                         // The writer thread does not exist in the child; its object is left as it is.
                         self.m_writer = nullptr;
                     });
}

CLogger::~CLogger()
{
    Log("log", LogInfo, "log destroyed");
    Close();
}

void CLogger::SetTickSource(TickSource source) { m_tick = source ? std::move(source) : TickSource(SteadyTickMs); }

std::filesystem::path PreviousLogPath(const std::filesystem::path& path)
{
    std::filesystem::path previous = path;
    previous.replace_extension();
    previous += ".previous";
    previous += path.extension();
    return previous;
}

void CLogger::Open(const std::filesystem::path& path)
{
    Close();
    m_startTick = m_tick();
    // Owner-only, and never through a link placed under the log's name. A second copy of the game ends at the data
    // folder's lock, before it gets here. The log's own lock keeps the log one process's where that lock is missing:
    // programs that log without it, and a data folder that could not be locked while its files can (over NFS an
    // exclusive lock needs a file open for writing, which a folder never is). The process that holds it starts the
    // log afresh; another writes nothing, so the running one's log and the run it keeps stay as they are.
    // Only a regular file: a named pipe would hold the game at its open or on every line, and what stands in the
    // log's place is said on standard error, the one place left to say it.
    const int fd = core::OpenRegularFile(path.string(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (const std::string what = core::NotAFile(path.string()); !what.empty())
            std::fprintf(stderr, "%s is %s, not a file: no log is written\n", path.string().c_str(), what.c_str());
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return;
    }
    // A file system without locks gets the log all the same.
    KeepPrevious(fd, path, PreviousLogPath(path));
    if (::ftruncate(fd, 0) != 0)
        ::lseek(fd, 0, SEEK_END);
    InstallFatalSignalHandlers();
    {
        std::lock_guard lock(m_mutex);
        m_used.store(0);
        m_fd.store(fd);
        m_stopWriter = false;
    }
    ++m_openCount;
    m_writerPid = int(::getpid());
    m_writer = new std::thread([this] { WriterLoop(); });
    Log("log", LogInfo, "log created");
}

void CLogger::StopWriter()
{
    if (!m_writer)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopWriter = true;
    }
    m_wake.notify_all();
    if (m_writerPid == int(::getpid()) && m_writer->get_id() != std::this_thread::get_id()) {
        m_writer->join();
        delete m_writer;
    }
    m_writer = nullptr;
}

void CLogger::WriterLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopWriter) {
        m_wake.wait_for(lock, std::chrono::milliseconds(500));
        FlushLocked();
    }
}

void CLogger::Close()
{
    StopWriter();
    std::lock_guard lock(m_mutex);
    const int fd = m_fd.load();
    if (fd < 0)
        return;
    FlushLocked();
    m_fd.store(-1);
    ::close(fd);
}

std::string CLogger::Prefix(const char* channel, int level)
{
    // Elapsed time since Open, not time of day; the hour field is not wrapped at 24.
    const uint32_t e = m_tick() - m_startTick;
    char prefix[160];
    const int n = std::snprintf(prefix, sizeof prefix, "[%02i:%02i:%02i:%03i][%s][%i]: ", int(e / 3600000),
                                int((e / 60000) % 60), int((e / 1000) % 60), int(e % 1000), channel, level);
    return std::string(prefix, n < 0 ? 0 : std::min(size_t(n), sizeof prefix - 1));
}

void CLogger::FlushLocked()
{
    // Taken before writing: a fatal-signal handler that runs meanwhile finds nothing left to write twice.
    const int fd = m_fd.load();
    const size_t used = m_used.exchange(0);
    if (fd >= 0 && used > 0 && !m_dying.load())
        WriteAll(fd, m_buffer.data(), used);
}

void CLogger::Append(std::string_view line, size_t prefixSize, int level)
{
    std::lock_guard lock(m_mutex);
    if (m_fd.load() < 0)
        return;
    if (!m_watchers.empty()) {
        const std::string_view text = line.substr(prefixSize, line.size() - prefixSize - 1);
        for (const auto& [id, watcher] : m_watchers)
            watcher(text);
    }
    size_t used = m_used.load();
    if (used + line.size() > m_buffer.size()) {
        FlushLocked();
        used = 0;
    }
    if (line.size() > m_buffer.size()) {
        WriteAll(m_fd.load(), line.data(), line.size());
    } else {
        std::memcpy(m_buffer.data() + used, line.data(), line.size());
        // Published after the bytes: a signal handler that reads the count finds whole lines before it.
        m_used.store(used + line.size(), std::memory_order_release);
    }
    if (level >= LogWarning)
        FlushLocked();
}

CLogger::CLineWatch CLogger::WatchLines(LineWatcher watcher)
{
    std::lock_guard lock(m_mutex);
    m_watchers.emplace_back(++m_lastWatch, std::move(watcher));
    return CLineWatch(m_lastWatch);
}

void CLogger::StopWatching(uint64_t id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_watchers, [id](const auto& watch) { return watch.first == id; });
}

CLogger::CLineWatch& CLogger::CLineWatch::operator=(CLineWatch&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void CLogger::CLineWatch::Reset()
{
    if (m_id != 0)
        Instance().StopWatching(std::exchange(m_id, 0));
}

void CLogger::WriteBufferedForSignal()
{
    // The writer thread may still run while the process ends (a sanitizer takes its time over the report).
    m_dying.store(true);
    const int fd = m_fd.load();
    const size_t used = m_used.exchange(0, std::memory_order_acquire);
    if (fd >= 0 && used > 0 && used <= m_buffer.size())
        WriteAll(fd, m_buffer.data(), used);
}

void CLogger::WriteLastWords(const char* channel, int level, std::string_view text)
{
    std::unique_lock lock(m_mutex, std::defer_lock);
    constexpr int kTries = 50;
    for (int tries = 0; tries < kTries && !lock.try_lock(); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    const int fd = m_fd.load();
    if (fd < 0)
        return;
    std::string line = Prefix(channel, level);
    line += text;
    line.push_back('\n');
    WriteBufferedForSignal();
    WriteAll(fd, line.data(), line.size());
}

void CLogger::Log(const char* channel, int level, const char* format, ...)
{
    if (WouldDiscard())
        return;
    std::string line = Prefix(channel, level);
    const size_t prefixSize = line.size();
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n > 0) {
        const size_t start = line.size();
        line.resize(start + size_t(n) + 1);
        std::vsnprintf(line.data() + start, size_t(n) + 1, format, args);
        line.resize(start + size_t(n));
    }
    va_end(args);
    if (Held(channel, level, std::string_view(line).substr(prefixSize)))
        return;
    line.push_back('\n');
    Append(line, prefixSize, level);
}

void CLogger::LogW(const char* channel, int level, std::u16string_view format, std::span<const misc::FormatArg> args)
{
    if (WouldDiscard())
        return;
    const std::u16string text = misc::FormatWideString(format, args);
    // No length cap here: the log takes whatever the caller formats.
    Write(channel, level, misc::WideToUtf8Uncapped(text));
}

void CLogger::Write(const char* channel, int level, std::string_view text)
{
    if (WouldDiscard() || Held(channel, level, text))
        return;
    std::string line = Prefix(channel, level);
    const size_t prefixSize = line.size();
    line += text;
    line.push_back('\n');
    Append(line, prefixSize, level);
}

void CLogger::Flush()
{
    std::lock_guard lock(m_mutex);
    FlushLocked();
}

} // namespace kx::diag
