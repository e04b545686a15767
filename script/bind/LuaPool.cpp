#include "script/bind/LuaPool.h"

#include "script/bind/LoanFrames.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

// gcc names the sanitizer build in a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KX_POOL_POISONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_POOL_POISONS 1
#endif
#endif

#ifdef KX_POOL_POISONS
#include <sanitizer/asan_interface.h>
// The pool reads and writes headers and free lists inside poisoned memory: its own code is not checked, as the
// sanitizer's allocator does not check itself.
#define KX_POOL_OWN __attribute__((no_sanitize("address")))
#else
#define ASAN_POISON_MEMORY_REGION(at, bytes) ((void)(at), (void)(bytes))
#define ASAN_UNPOISON_MEMORY_REGION(at, bytes) ((void)(at), (void)(bytes))
#define KX_POOL_OWN
#endif

namespace kxbind {

namespace {
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
}

#ifdef KX_POOL_POISONS
const bool CLuaPool::kPoisonsFreeBlocks = true;
#else
const bool CLuaPool::kPoisonsFreeBlocks = false;
#endif

// Physical neighbours are kept as offsets from the base so the header stays 16 bytes on 64-bit.
struct CLuaPool::Block {
    uint32_t prev;     // offset of the physically preceding header, kNone for the first block
    uint32_t next;     // offset of the physically following header, kNone for the end sentinel
    uint32_t sizeWord; // payload size, kFreeBit when free
    uint32_t reserved;
    // Free blocks only: the links of their free list live in the payload.
    KX_POOL_OWN Block*& NextFree() { return reinterpret_cast<Block**>(this + 1)[0]; }
    KX_POOL_OWN Block*& PrevFree() { return reinterpret_cast<Block**>(this + 1)[1]; }
    KX_POOL_OWN uint32_t Payload() const { return sizeWord & ~kFreeBit; }
    KX_POOL_OWN bool IsFree() const { return (sizeWord & kFreeBit) != 0; }
};

CLuaPool::~CLuaPool()
{
    if (m_base)
        ASAN_UNPOISON_MEMORY_REGION(m_base, m_length);
    std::free(m_base);
}

KX_POOL_OWN bool CLuaPool::Init(uint32_t bytes)
{
    static_assert(sizeof(Block) == kHeaderSize && 2 * sizeof(Block*) <= kMinPayload);
    if (m_base)
        return false;
    bytes &= ~(kGranule - 1);
    if (bytes < 2 * kHeaderSize + kMinPayload)
        return false;
    m_base = static_cast<unsigned char*>(std::aligned_alloc(kGranule, bytes));
    if (!m_base)
        return false;
    m_length = bytes;
    m_used = 0;
    m_first = reinterpret_cast<Block*>(m_base);
    m_end = reinterpret_cast<Block*>(m_base + bytes - kHeaderSize);
    *m_first = Block{kNone, OffsetOf(m_end), (bytes - 2 * kHeaderSize) | kFreeBit, 0};
    *m_end = Block{0, kNone, kFreeBit, 0}; // free so nobody merges into it, never on a list
    std::memset(m_classes, 0, sizeof m_classes);
    m_classMask = 0;
    m_large = nullptr;
    m_top = nullptr;
    Push(m_first);
    // Headers stay poisoned for good and payloads while they are free: a script value read after Lua freed it, or
    // past its end into the next header, is reported where it happens.
    ASAN_POISON_MEMORY_REGION(m_base, bytes);
    return true;
}

KX_POOL_OWN uint32_t CLuaPool::OffsetOf(const Block* b) const
{
    return static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(b) - m_base);
}

KX_POOL_OWN CLuaPool::Block* CLuaPool::Next(Block* b) const
{
    return b->next == kNone ? nullptr : reinterpret_cast<Block*>(m_base + b->next);
}

KX_POOL_OWN CLuaPool::Block* CLuaPool::Prev(Block* b) const
{
    return b->prev == kNone ? nullptr : reinterpret_cast<Block*>(m_base + b->prev);
}

KX_POOL_OWN uint32_t CLuaPool::ClassOf(uint32_t payload) { return payload / kGranule; }

KX_POOL_OWN CLuaPool::Block*& CLuaPool::ListHead(uint32_t payload)
{
    return payload < kLargeThreshold ? m_classes[ClassOf(payload)] : m_large;
}

KX_POOL_OWN void CLuaPool::Push(Block* b)
{
    // The block that reaches the end of the pool is the top, kept apart (see FindFit).
    if (Next(b) == m_end) {
        m_top = b;
        return;
    }
    Block*& head = ListHead(b->Payload());
    b->PrevFree() = nullptr;
    b->NextFree() = head;
    if (head)
        head->PrevFree() = b;
    head = b;
    if (b->Payload() < kLargeThreshold)
        m_classMask |= uint64_t{1} << ClassOf(b->Payload());
}

KX_POOL_OWN void CLuaPool::Unlink(Block* b)
{
    if (b == m_top) {
        m_top = nullptr;
        return;
    }
    Block*& head = ListHead(b->Payload());
    if (b->PrevFree())
        b->PrevFree()->NextFree() = b->NextFree();
    else
        head = b->NextFree();
    if (b->NextFree())
        b->NextFree()->PrevFree() = b->PrevFree();
    if (!head && b->Payload() < kLargeThreshold)
        m_classMask &= ~(uint64_t{1} << ClassOf(b->Payload()));
}

KX_POOL_OWN void CLuaPool::Split(Block* b, uint32_t size)
{
    const uint32_t payload = b->Payload();
    if (payload < size + kHeaderSize + kMinPayload)
        return; // too small to leave a usable block: used whole
    auto* rest = reinterpret_cast<Block*>(reinterpret_cast<unsigned char*>(b + 1) + size);
    Block* after = Next(b);
    *rest = Block{OffsetOf(b), b->next, (payload - size - kHeaderSize) | kFreeBit, 0};
    after->prev = OffsetOf(rest);
    b->next = OffsetOf(rest);
    b->sizeWord = size | (b->sizeWord & kFreeBit);
    Push(rest);
}

KX_POOL_OWN void* CLuaPool::Take(Block* b)
{
    b->sizeWord &= ~kFreeBit;
    m_used += b->Payload() + kHeaderSize;
    ASAN_UNPOISON_MEMORY_REGION(b + 1, b->Payload());
    return b + 1;
}

KX_POOL_OWN CLuaPool::Block* CLuaPool::FindFit(uint32_t size, bool& whole)
{
    const uint32_t c = ClassOf(size);
    // Exact class, then the near classes, both taken whole: small requests never split.
    whole = true;
    if (size < kLargeThreshold && m_classes[c])
        return m_classes[c];
    if (c + kNearClasses < kClassCount) {
        for (uint32_t k = c + 1; k <= c + kNearClasses; ++k)
            if (m_classes[k])
                return m_classes[k];
    }
    whole = false;
    for (Block* b = m_large; b; b = b->NextFree())
        if (b->Payload() >= size)
            return b;
    if (c + 1 < kClassCount) {
        const uint64_t above = m_classMask & ~((uint64_t{2} << c) - 1);
        if (above)
            return m_classes[std::countr_zero(above)];
    }
    // The top comes last. Were it on the large list, it would be the newest block there after each cut, and the small
    // values that live long (a class's method cache, a kept table) would be cut from it between the larger blocks
    // that come and go: each such value pins what is freed around it apart from the top, until the pool, most of it
    // free, has no run left for a long text.
    return m_top && m_top->Payload() >= size ? m_top : nullptr;
}

KX_POOL_OWN void* CLuaPool::Alloc(uint32_t size)
{
    if (!m_base)
        return nullptr;
    size &= ~kFreeBit;
    size = size == 0 ? kMinPayload : (size + kGranule - 1) & ~(kGranule - 1);
    if (size == 0 || size > m_length)
        return nullptr;
    bool whole = false;
    Block* b = FindFit(size, whole);
    if (!b)
        return nullptr;
    Unlink(b);
    if (!whole)
        Split(b, size);
    return Take(b);
}

KX_POOL_OWN void CLuaPool::Free(void* p)
{
    if (!p)
        return;
    Block* b = static_cast<Block*>(p) - 1;
    ASAN_POISON_MEMORY_REGION(p, b->Payload());
    m_used -= b->Payload() + kHeaderSize;
    b->sizeWord |= kFreeBit;
    // Absorb free neighbours at once: two adjacent free blocks never exist.
    if (Block* prev = Prev(b); prev && prev->IsFree()) {
        Unlink(prev);
        Block* after = Next(b);
        prev->sizeWord = (prev->Payload() + b->Payload() + kHeaderSize) | kFreeBit;
        prev->next = b->next;
        after->prev = OffsetOf(prev);
        b = prev;
    }
    if (Block* after = Next(b); after != m_end && after->IsFree()) {
        Unlink(after);
        Block* afterNext = Next(after);
        b->sizeWord = (b->Payload() + after->Payload() + kHeaderSize) | kFreeBit;
        b->next = after->next;
        afterNext->prev = OffsetOf(b);
    }
    Push(b);
}

KX_POOL_OWN void* CLuaPool::Realloc(void* p, uint32_t size)
{
    if (!p)
        return Alloc(size);
    if (size == 0) {
        Free(p);
        return nullptr;
    }
    const uint32_t payload = PayloadOf(p);
    // Keep the block while the spare part stays under an eighth of it.
    if (payload >= size && payload - size < payload / 8)
        return p;
    void* moved = Alloc(size);
    if (!moved)
        return payload >= size ? p : nullptr; // a shrink that finds no room keeps the old block
    std::memcpy(moved, p, payload < size ? payload : size);
    Free(p);
    return moved;
}

KX_POOL_OWN uint32_t CLuaPool::PayloadOf(const void* p) { return (static_cast<const Block*>(p) - 1)->Payload(); }

KX_POOL_OWN uint32_t CLuaPool::CountFreeBlocks() const
{
    uint32_t n = 0;
    for (Block* b = m_first; b && b != m_end; b = Next(b))
        n += b->IsFree() ? 1 : 0;
    return n;
}

KX_POOL_OWN uint32_t CLuaPool::LargestFreePayload() const
{
    uint32_t best = 0;
    for (Block* b = m_first; b && b != m_end; b = Next(b))
        if (b->IsFree() && b->Payload() > best)
            best = b->Payload();
    return best;
}

KX_POOL_OWN bool CLuaPool::CheckInvariants() const
{
    if (!m_base)
        return true;
    uint32_t used = 0, freeBlocks = 0;
    bool prevFree = false;
    Block* prev = nullptr;
    for (Block* b = m_first; b != m_end; b = Next(b)) {
        if (!b || Prev(b) != prev || OffsetOf(b) % kGranule != 0)
            return false;
        if (b->IsFree()) {
            if (prevFree)
                return false;
            ++freeBlocks;
        } else {
            used += b->Payload() + kHeaderSize;
        }
        if (reinterpret_cast<unsigned char*>(b + 1) + b->Payload() != reinterpret_cast<unsigned char*>(Next(b)))
            return false;
        prevFree = b->IsFree();
        prev = b;
    }
    if (Prev(m_end) != prev)
        return false;
    uint32_t listed = 0;
    auto countList = [&](Block* head, uint32_t lo, uint32_t hi) KX_POOL_OWN {
        for (Block* b = head; b; b = b->NextFree()) {
            if (!b->IsFree() || b->Payload() < lo || b->Payload() >= hi)
                return false;
            ++listed;
        }
        return true;
    };
    for (uint32_t k = 0; k < kClassCount; ++k) {
        if (!countList(m_classes[k], k * kGranule, (k + 1) * kGranule))
            return false;
        if (((m_classMask >> k) & 1) != (m_classes[k] != nullptr))
            return false;
    }
    if (!countList(m_large, kLargeThreshold, ~0u))
        return false;
    // The free block before the sentinel, and only that one, is the top, on no list.
    if (m_top != (prev && prev->IsFree() ? prev : nullptr))
        return false;
    return listed + (m_top ? 1 : 0) == freeBlocks && used == m_used;
}

void* CLuaPool::LuaAlloc(void* ud, void* p, size_t oldSize, size_t newSize)
{
    auto* pool = static_cast<CLuaPool*>(ud);
    if (p && !pool->Holds(p)) [[unlikely]]
        return pool->ReallocLent(p, oldSize, newSize);
    if (newSize == 0) {
        pool->Free(p);
        return nullptr;
    }
    if (g_luaLoans.refuseNext && g_luaLoans.frames == 0) [[unlikely]] {
        g_luaLoans.refuseNext = false;
        return nullptr;
    }
    void* q = newSize < kFreeBit ? pool->Realloc(p, static_cast<uint32_t>(newSize)) : nullptr;
    if (!q && g_luaLoans.frames > 0) [[unlikely]]
        q = pool->Lend(p, oldSize, newSize);
    return q;
}

void* CLuaPool::Lend(void* p, size_t oldSize, size_t newSize)
{
    if (!g_luaLoans.unlimited && (m_lent + newSize > m_length))
        return nullptr;
    void* q = std::malloc(newSize);
    if (!q)
        return nullptr;
    if (p) {
        std::memcpy(q, p, std::min(oldSize, newSize));
        Free(p);
    }
    m_lent += newSize;
    ++g_luaLoans.made;
    return q;
}

// A block the system lent goes back into the pool as soon as the pool has room for it.
void* CLuaPool::ReallocLent(void* p, size_t oldSize, size_t newSize)
{
    if (newSize == 0) {
        std::free(p);
        m_lent -= oldSize;
        return nullptr;
    }
    if (void* q = newSize < kFreeBit ? Alloc(static_cast<uint32_t>(newSize)) : nullptr) {
        std::memcpy(q, p, std::min(oldSize, newSize));
        std::free(p);
        m_lent -= oldSize;
        return q;
    }
    if (newSize > oldSize) {
        // Growing takes a new loan, where a loan may be made.
        if (g_luaLoans.frames == 0 || (!g_luaLoans.unlimited && m_lent - oldSize + newSize > m_length))
            return nullptr;
        ++g_luaLoans.made;
    }
    void* q = std::realloc(p, newSize);
    if (!q)
        return newSize <= oldSize ? p : nullptr;
    m_lent = m_lent - oldSize + newSize;
    return q;
}

namespace {
uint32_t g_poolSize = CLuaPool::kDefaultSize;
}

CLuaPool& ProcessPool()
{
    // Never destroyed: Lua states closed during static destruction still free into it.
    static CLuaPool* pool = new CLuaPool;
    return *pool;
}

void SetLuaPoolSize(uint32_t bytes) { g_poolSize = bytes; }

uint32_t GetLuaPoolSize() { return g_poolSize; }

int InitPool(uint32_t bytes) { return ProcessPool().Init(bytes) ? 0 : -1; }

bool IsPoolCreated() { return ProcessPool().IsCreated(); }

uint32_t GetPoolUsedBytes() { return ProcessPool().GetUsedBytes(); }

} // namespace kxbind
