#pragma once
// The memory pool every Lua state of the engine allocates from: one block taken from the system once,
// carved by a segregated-fit allocator (exact size classes, a large first-fit list, boundary headers,
// immediate merging of free neighbours, the free run at the end of the pool cut only when nothing else fits).
// Not thread-safe: only the main thread runs Lua. While C++ frames that a longjmp must not cross are live, a full
// pool lends from the system (script/bind/LoanFrames.h).

#include <cstddef>
#include <cstdint>

namespace kxbind {

class CLuaPool {
public:
    // Every block starts with a header of this size; payloads (and so headers) stay 16-byte aligned.
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kGranule = 16;
    static constexpr uint32_t kMinPayload = 16; // a free block keeps its two list links in the payload
    static constexpr uint32_t kLargeThreshold = 1024;
    static constexpr uint32_t kClassCount = kLargeThreshold / kGranule;
    static constexpr uint32_t kNearClasses = 3;
    static constexpr uint32_t kDefaultSize = 5 * 1024 * 1024;
    // In the sanitizer build free blocks and headers are poisoned: a read of a freed Lua value is reported there.
    static const bool kPoisonsFreeBlocks;

    CLuaPool() = default;
    ~CLuaPool();
    CLuaPool(const CLuaPool&) = delete;
    CLuaPool& operator=(const CLuaPool&) = delete;

    // Obtains the block and lays out a fresh pool; false when the system refused or the pool exists.
    bool Init(uint32_t bytes);
    bool IsCreated() const { return m_base != nullptr; }
    uint32_t GetLength() const { return m_length; }
    uint32_t GetUsedBytes() const { return m_used; }
    // What the system lent the states of this pool (see CNoJumpFrame) and they have not given back.
    size_t GetLentBytes() const { return m_lent; }

    // Null when no free block fits (Lua then raises its memory error).
    void* Alloc(uint32_t size);
    void Free(void* p);
    void* Realloc(void* p, uint32_t size);

    // Introspection for tests and diagnostics.
    static uint32_t PayloadOf(const void* p);
    uint32_t CountFreeBlocks() const;
    uint32_t LargestFreePayload() const;
    bool CheckInvariants() const;

    // The lua_Alloc hook; the user data is the pool.
    static void* LuaAlloc(void* ud, void* p, size_t oldSize, size_t newSize);

private:
    struct Block;
    static constexpr uint32_t kFreeBit = 0x80000000u;

    Block* Next(Block* b) const;
    Block* Prev(Block* b) const;
    uint32_t OffsetOf(const Block* b) const;
    static uint32_t ClassOf(uint32_t payload);
    Block*& ListHead(uint32_t payload);
    void Push(Block* b);
    void Unlink(Block* b);
    void Split(Block* b, uint32_t size);
    void* Take(Block* b);
    Block* FindFit(uint32_t size, bool& whole);
    bool Holds(const void* p) const
    {
        const auto at = reinterpret_cast<uintptr_t>(p), base = reinterpret_cast<uintptr_t>(m_base);
        return at - base < m_length;
    }
    void* Lend(void* p, size_t oldSize, size_t newSize);
    void* ReallocLent(void* p, size_t oldSize, size_t newSize);

    unsigned char* m_base = nullptr;
    uint32_t m_length = 0;
    uint32_t m_used = 0;
    Block* m_first = nullptr;
    Block* m_end = nullptr;
    Block* m_classes[kClassCount] = {};
    uint64_t m_classMask = 0; // bit k set when class list k is not empty
    Block* m_large = nullptr;
    // The free block that borders the end sentinel (null when that block is in use), on no list: taken only when no
    // listed block fits, so that the holes between long-lived values are reused before the run at the end is cut.
    Block* m_top = nullptr;
    size_t m_lent = 0;
};

static_assert(CLuaPool::kClassCount <= 64, "the class mask is one 64-bit word");

// The process-wide pool shared by every Lua state that a binding host creates.
CLuaPool& ProcessPool();
// Size used when the process pool is created; no effect on a pool that exists.
void SetLuaPoolSize(uint32_t bytes);
uint32_t GetLuaPoolSize();
// Creates the process pool with the current size; 0, or -1 when the system refused the memory.
int InitPool(uint32_t bytes);
bool IsPoolCreated();
uint32_t GetPoolUsedBytes();

} // namespace kxbind
