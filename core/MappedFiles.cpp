#include "core/MappedFiles.h"

#include "core/FileFunctions.h"

#include <array>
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
};

// The table is tiny and mapping is a system call anyway, so a lock costs nothing and lets worker threads
// (sound streaming, video) map files safely.
std::mutex g_lock;
std::array<Slot, MaxMappedFiles> g_slots;

} // namespace

const void* MapFileA(const char* path, size_t& size)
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

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    void* view = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping keeps the file alive; the descriptor is not needed any more.
    ::close(fd);
    if (view == MAP_FAILED)
        return nullptr;
    slot->address = view;
    slot->size = size_t(st.st_size);
    size = slot->size;
    return view;
}

const void* MapFileW(std::u16string_view path, size_t& size)
{
    const std::string narrow = NarrowPath(path);
    if (narrow.empty())
        return nullptr;
    return MapFileA(narrow.c_str(), size);
}

void UnmapFile(const void* address)
{
    if (!address)
        return;
    std::lock_guard guard(g_lock);
    for (Slot& s : g_slots) {
        if (s.address == address) {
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
