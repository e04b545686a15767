#include "core/commands/CommandPipe.h"

#include "core/StopRequest.h"
#include "core/commands/CommandGroups.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

namespace kx::core {

namespace {

// A stream closed by CloseWithoutWaiting: its writes take what the pipe takes at once.
thread_local bool t_closingWithoutWaiting = false;

// A pipe to a command, read or written for a stdio stream: blocking for the stream, but for a request to end the game.
struct PipeStream {
    int fd = -1;
    // When its waits give up (monotonic nanoseconds): 0 until a request is seen.
    long long giveUpAt = 0;
};

// After the command's group has had its SIGKILL, the moment its end takes to close the pipe.
constexpr long long kPipeAfterKillNanoseconds = 250000000LL;

// One read or write of the non-blocking descriptor, once it is ready: its result as the call gives it.
ssize_t TransferWhenReady(PipeStream& stream, bool reading, char* bytes, size_t size)
{
    for (;;) {
        const ssize_t n = reading ? ::read(stream.fd, bytes, size) : ::write(stream.fd, bytes, size);
        if (n >= 0 || (errno != EAGAIN && errno != EINTR))
            return n;
        if (t_closingWithoutWaiting) {
            errno = EAGAIN;
            return -1;
        }
        pollfd waits[2] = {{stream.fd, short(reading ? POLLIN : POLLOUT), 0}, {StopRequestDescriptor(), POLLIN, 0}};
        nfds_t count = waits[1].fd >= 0 ? 2 : 1;
        int timeout = IsCommandWaitChecked() ? kWaitCheckMilliseconds : -1;
        if (stream.giveUpAt == 0 && IsStopRequested())
            stream.giveUpAt =
                MonotonicNanoseconds() + CommandKillMilliseconds() * 1000000LL + kPipeAfterKillNanoseconds;
        if (stream.giveUpAt != 0) {
            const long long left = stream.giveUpAt - MonotonicNanoseconds();
            if (left <= 0) {
                errno = EINTR;
                return -1;
            }
            count = 1;
            timeout = int((left + 999999) / 1000000);
        }
        const int ready = ::poll(waits, count, timeout);
        if (ready < 0 && errno != EINTR)
            return -1;
        if (ready == 0 && stream.giveUpAt == 0)
            RunCommandWaitCheck();
    }
}

ssize_t ReadPipe(void* cookie, char* bytes, size_t size)
{
    return TransferWhenReady(*static_cast<PipeStream*>(cookie), true, bytes, size);
}

// The stream takes a short count for an error: the whole, or what went before the error, and 0 when nothing went.
// Never a negative count: the stream would take it for bytes written, and an unbuffered write that failed would be
// called done.
ssize_t WritePipe(void* cookie, const char* bytes, size_t size)
{
    auto& stream = *static_cast<PipeStream*>(cookie);
    size_t written = 0;
    while (written < size) {
        const ssize_t n = TransferWhenReady(stream, false, const_cast<char*>(bytes) + written, size - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    return ssize_t(written);
}

// A pipe has no place to seek to, as lseek() says of one: without this the stream's seek failed with whatever errno
// value was left by an earlier call.
int SeekPipe(void*, off64_t*, int)
{
    errno = ESPIPE;
    return -1;
}

int ClosePipe(void* cookie)
{
    auto* stream = static_cast<PipeStream*>(cookie);
    const int closed = ::close(stream->fd);
    delete stream;
    return closed;
}

} // namespace

FILE* OpenPipeStream(int fd)
{
    const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
    // Only the game's end: the command's has a description of its own.
    if (::fcntl(fd, F_SETFL, O_NONBLOCK) != 0)
        return nullptr;
    auto* stream = new (std::nothrow) PipeStream{fd};
    if (!stream) {
        errno = ENOMEM;
        return nullptr;
    }
    const cookie_io_functions_t functions{&ReadPipe, &WritePipe, &SeekPipe, &ClosePipe};
    FILE* file = ::fopencookie(stream, access == O_RDONLY ? "r" : "w", functions);
    if (!file)
        delete stream;
    return file;
}

int CloseWithoutWaiting(FILE* file)
{
    t_closingWithoutWaiting = true;
    const int closed = std::fclose(file);
    t_closingWithoutWaiting = false;
    return closed;
}

} // namespace kx::core
