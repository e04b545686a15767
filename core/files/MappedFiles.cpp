#include "core/files/MappedFiles.h"

#include "core/files/FileFunctions.h"
#include "core/files/KeptFolders.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::core {

namespace {

struct Slot {
    const void* address = nullptr;
    size_t size = 0;
    bool owned = false; // a heap copy, not a mapping
};

// Reads exactly size bytes; a file that shrank meanwhile fails like an unreadable one.
void* ReadWhole(int fd, size_t size)
{
    auto* buffer = static_cast<uint8_t*>(std::malloc(size));
    if (!buffer)
        return nullptr;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            std::free(buffer);
            return nullptr;
        }
        done += size_t(n);
    }
    return buffer;
}

// The table is tiny and mapping is a system call anyway, so a lock costs nothing and lets worker threads
// (sound streaming, video) map files safely.
std::mutex g_lock;
std::array<Slot, MaxMappedFiles> g_slots;

} // namespace

const void* MapFileA(const char* path, size_t& size, size_t readLimit)
{
    if (!path)
        return nullptr;
    std::lock_guard guard(g_lock);
    Slot* slot = nullptr;
    for (Slot& s : g_slots) {
        if (!s.address) {
            slot = &s;
            break;
        }
    }
    if (!slot)
        return nullptr;

    const int fd = OpenRegularFile(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    const size_t length = size_t(st.st_size);
    const bool owned = length <= readLimit;
    void* view = owned ? ReadWhole(fd, length) : ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping keeps the file alive; the descriptor is not needed any more.
    ::close(fd);
    if (!view || view == MAP_FAILED)
        return nullptr;
    slot->address = view;
    slot->size = length;
    slot->owned = owned;
    size = slot->size;
    return view;
}

const void* MapFileW(std::u16string_view path, size_t& size, size_t readLimit)
{
    const std::string narrow = NarrowPath(path);
    if (narrow.empty())
        return nullptr;
    return MapFileA(narrow.c_str(), size, readLimit);
}

void UnmapFile(const void* address)
{
    if (!address)
        return;
    std::lock_guard guard(g_lock);
    for (Slot& s : g_slots) {
        if (s.address == address) {
            if (s.owned)
                std::free(const_cast<void*>(s.address));
            else
                ::munmap(const_cast<void*>(s.address), s.size);
            s = Slot{};
            return;
        }
    }
}

int MappedFileCount()
{
    std::lock_guard guard(g_lock);
    int n = 0;
    for (const Slot& s : g_slots)
        n += s.address ? 1 : 0;
    return n;
}

} // namespace kx::core
