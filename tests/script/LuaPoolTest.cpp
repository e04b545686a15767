#include "script/bind/LuaPool.h"

#include "script/bind/LoanFrames.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

using kxbind::CLuaPool;
constexpr uint32_t H = CLuaPool::kHeaderSize;
constexpr uint32_t kLength = 64 * 1024;

struct PoolTest : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(pool.Init(kLength)); }
    void TearDown() override { EXPECT_TRUE(pool.CheckInvariants()); }
    CLuaPool pool;
};

TEST_F(PoolTest, FreshPoolIsOneFreeBlock)
{
    EXPECT_EQ(pool.CountFreeBlocks(), 1u);
    EXPECT_EQ(pool.LargestFreePayload(), kLength - 2 * H);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST_F(PoolTest, PayloadsAreAlignedAndCounted)
{
    void* p = pool.Alloc(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(CLuaPool::PayloadOf(p), CLuaPool::kMinPayload);
    EXPECT_EQ(pool.GetUsedBytes(), CLuaPool::kMinPayload + H);
    void* q = pool.Alloc(100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(q) % 16, 0u);
    EXPECT_EQ(CLuaPool::PayloadOf(q), 112u);
    pool.Free(p);
    pool.Free(q);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST_F(PoolTest, FreeingEverythingMergesBackInAnyOrder)
{
    std::vector<void*> blocks;
    for (uint32_t size : {16u, 40u, 500u, 2000u, 64u, 3000u, 8u})
        blocks.push_back(pool.Alloc(size));
    const std::vector<size_t> order = {3, 0, 6, 1, 5, 2, 4};
    for (size_t i : order) {
        pool.Free(blocks[i]);
        ASSERT_TRUE(pool.CheckInvariants());
    }
    EXPECT_EQ(pool.CountFreeBlocks(), 1u);
    EXPECT_EQ(pool.LargestFreePayload(), kLength - 2 * H);
}

TEST_F(PoolTest, FreeBetweenTwoFreeBlocksMergesAllThree)
{
    void* a = pool.Alloc(64);
    void* b = pool.Alloc(128);
    void* c = pool.Alloc(256);
    void* fence = pool.Alloc(16); // keeps c away from the rest of the pool
    pool.Free(a);
    pool.Free(c);
    EXPECT_EQ(pool.CountFreeBlocks(), 3u);
    pool.Free(b);
    EXPECT_EQ(pool.CountFreeBlocks(), 2u);
    // The merged block is reused whole for a request of the three payloads plus two headers.
    void* merged = pool.Alloc(64 + 128 + 256 + 2 * H);
    EXPECT_EQ(merged, a);
    pool.Free(merged);
    pool.Free(fence);
}

// A freed block (fenced off from the rest of the pool) that serves a smaller request whole, unsplit.
TEST_F(PoolTest, AFreeBlockANearOrLargeRequestFindsIsTakenWhole)
{
    struct Case {
        const char* why;
        uint32_t freed;
        uint32_t request;
    };
    const Case cases[] = {
        // 64 bytes is class 4; the free 96-byte block (class 6) is within the near classes.
        {"a near class", 96, 64},
        // 1000 bytes is class 63 (1008): the near step would pass the last class, so it is skipped and the request
        // goes to the large list, whose newest block fits without room for a split.
        {"the large list at the top of the classes", 1024, 1000},
    };
    for (const Case& c : cases) {
        void* freed = pool.Alloc(c.freed);
        void* fence = pool.Alloc(16);
        pool.Free(freed);
        void* p = pool.Alloc(c.request);
        EXPECT_EQ(p, freed) << c.why;
        EXPECT_EQ(CLuaPool::PayloadOf(p), c.freed) << c.why;
        pool.Free(p);
        pool.Free(fence);
    }
}

TEST_F(PoolTest, TheLargeListServesBeforeAFarClassAndTheEndOfThePoolComesLast)
{
    void* mid = pool.Alloc(512);
    void* fence = pool.Alloc(16);
    void* large = pool.Alloc(2048);
    void* fence2 = pool.Alloc(16);
    pool.Free(mid);
    pool.Free(large);
    const uint32_t end = pool.LargestFreePayload();
    // 64 bytes, its own and the near classes empty: the free large block serves first, ...
    void* first = pool.Alloc(64);
    EXPECT_EQ(first, large);
    void* rest = pool.Alloc(2048 - 64 - H);
    // ... then, with the large list empty, the far class is split, and the free run at the end is left whole.
    void* second = pool.Alloc(64);
    EXPECT_EQ(second, mid);
    EXPECT_EQ(pool.LargestFreePayload(), end);
    // Only a request that no other free block takes is cut from the end.
    void* big = pool.Alloc(1024);
    EXPECT_GT(big, fence2);
    for (void* p : {first, rest, second, big, fence, fence2})
        pool.Free(p);
}

// Lua keeps a few small values (a method cache, an interned string) while it builds and drops larger ones (a text
// read in, a table's array), each a little larger than the last. Cut from the end of the pool each time, the kept
// values would pin every dropped block apart from the next: this 64 KB pool would run out in round 18, with most of
// it free. Taken from the holes the dropped blocks left, they leave the end of the pool whole.
TEST_F(PoolTest, ValuesKeptBetweenGrowingDroppedBlocksLeaveTheEndOfThePoolWhole)
{
    std::vector<void*> kept;
    for (uint32_t round = 0; round < 40; ++round) {
        void* dropped = pool.Alloc(1024 + 256 * round);
        ASSERT_NE(dropped, nullptr) << "round " << round;
        for (int i = 0; i < 2; ++i)
            kept.push_back(pool.Alloc(48));
        pool.Free(dropped);
    }
    EXPECT_GT(pool.LargestFreePayload(), kLength / 2);
    for (void* p : kept)
        pool.Free(p);
    EXPECT_EQ(pool.CountFreeBlocks(), 1u);
}

TEST(PoolExact, AFarClassIsSplitWhenNoLargeBlockIsLeft)
{
    // Sized so that a 512 block, a 16 block and ten 2048 blocks fill the pool exactly.
    CLuaPool pool;
    ASSERT_TRUE(pool.Init(2 * H + (512 + H) + (16 + H) + 10 * (2048 + H)));
    void* mid = pool.Alloc(512);
    std::vector<void*> rest = {pool.Alloc(16)};
    for (int i = 0; i < 10; ++i)
        rest.push_back(pool.Alloc(2048));
    ASSERT_EQ(pool.CountFreeBlocks(), 0u);
    pool.Free(mid);
    void* p = pool.Alloc(64);
    EXPECT_EQ(p, mid);
    EXPECT_EQ(CLuaPool::PayloadOf(p), 64u);
    EXPECT_EQ(pool.LargestFreePayload(), 512 - 64 - H);
    EXPECT_TRUE(pool.CheckInvariants());
}

TEST_F(PoolTest, ReallocKeepsTheBlockUnlessAnEighthWouldBeSpare)
{
    auto* p = static_cast<unsigned char*>(pool.Alloc(64));
    for (int i = 0; i < 64; ++i)
        p[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(pool.Realloc(p, 60), p);
    auto* moved = static_cast<unsigned char*>(pool.Realloc(p, 40));
    ASSERT_NE(moved, p);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(moved[i], i);
    auto* grown = static_cast<unsigned char*>(pool.Realloc(moved, 4000));
    ASSERT_NE(grown, moved);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(grown[i], i);
    EXPECT_EQ(pool.Realloc(grown, 0), nullptr);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

TEST_F(PoolTest, ExhaustionReturnsNullAndThePoolGoesOn)
{
    EXPECT_EQ(pool.Alloc(kLength), nullptr);
    std::vector<void*> blocks;
    while (void* p = pool.Alloc(1024))
        blocks.push_back(p);
    EXPECT_GT(blocks.size(), 50u);
    EXPECT_TRUE(pool.CheckInvariants());
    // A shrink that finds no room keeps its block.
    EXPECT_EQ(pool.Realloc(blocks[0], 100), blocks[0]);
    for (void* p : blocks)
        pool.Free(p);
    EXPECT_EQ(pool.CountFreeBlocks(), 1u);
}

TEST_F(PoolTest, RandomTrafficKeepsContentsAndInvariants)
{
    std::mt19937 rng(7);
    struct Live {
        unsigned char* p;
        uint32_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (int step = 0; step < 20000; ++step) {
        const int action = rng() % 3;
        if (action == 0 || live.empty()) {
            const uint32_t size = rng() % 3 == 0 ? rng() % 4000 + 1 : rng() % 200 + 1;
            auto* p = static_cast<unsigned char*>(pool.Alloc(size));
            if (!p)
                continue;
            const auto fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
        } else {
            const size_t i = rng() % live.size();
            Live& l = live[i];
            for (uint32_t k = 0; k < l.size; ++k)
                ASSERT_EQ(l.p[k], l.fill) << "step " << step;
            if (action == 1) {
                pool.Free(l.p);
                live.erase(live.begin() + static_cast<long>(i));
            } else {
                const uint32_t size = rng() % 600 + 1;
                auto* q = static_cast<unsigned char*>(pool.Realloc(l.p, size));
                if (!q)
                    continue;
                const uint32_t kept = size < l.size ? size : l.size;
                for (uint32_t k = 0; k < kept; ++k)
                    ASSERT_EQ(q[k], l.fill);
                std::memset(q, l.fill, size);
                l = {q, size, l.fill};
            }
        }
        if (step % 1000 == 0) {
            ASSERT_TRUE(pool.CheckInvariants()) << "step " << step;
        }
    }
    for (Live& l : live)
        pool.Free(l.p);
    EXPECT_EQ(pool.CountFreeBlocks(), 1u);
}

// A full pool fails as Lua expects, except while C++ frames that a longjmp must not cross are live: then the system
// lends, up to the pool's own length, and a lent block comes back into the pool once Lua reallocates it there.
TEST_F(PoolTest, AFullPoolLendsOnlyInsideANoJumpFrameAndTakesItsBlocksBack)
{
    std::vector<void*> fill;
    for (uint32_t size : {1024u, 16u})
        while (void* p = pool.Alloc(size))
            fill.push_back(p);
    EXPECT_EQ(CLuaPool::LuaAlloc(&pool, nullptr, 0, 100), nullptr);
    void* lent = nullptr;
    {
        const kxbind::CNoJumpFrame frame;
        EXPECT_FALSE(frame.Lent());
        EXPECT_EQ(CLuaPool::LuaAlloc(&pool, nullptr, 0, kLength + 1), nullptr) << "more than the pool's length";
        lent = CLuaPool::LuaAlloc(&pool, nullptr, 0, 100);
        ASSERT_NE(lent, nullptr);
        EXPECT_TRUE(frame.Lent());
        std::memset(lent, 7, 100);
        // A protected call inside the frame fails as Lua always does.
        const kxbind::CJumpsAllowed jumps;
        EXPECT_EQ(CLuaPool::LuaAlloc(&pool, nullptr, 0, 100), nullptr);
    }
    EXPECT_EQ(pool.GetLentBytes(), 100u);
    // Outside a frame a lent block may shrink but not grow.
    EXPECT_EQ(CLuaPool::LuaAlloc(&pool, lent, 100, 200), nullptr);
    lent = CLuaPool::LuaAlloc(&pool, lent, 100, 50);
    ASSERT_NE(lent, nullptr);
    EXPECT_EQ(pool.GetLentBytes(), 50u);
    pool.Free(fill.front());
    fill.erase(fill.begin());
    void* back = CLuaPool::LuaAlloc(&pool, lent, 50, 50);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(back)[49], 7);
    EXPECT_EQ(pool.GetLentBytes(), 0u);
    EXPECT_GT(pool.GetUsedBytes(), 0u);
    CLuaPool::LuaAlloc(&pool, back, 50, 0);
    for (void* p : fill)
        pool.Free(p);
    EXPECT_EQ(pool.GetUsedBytes(), 0u);
}

// A binding that keeps a pointer into a Lua value past its collection reads pool memory that is no longer the value's:
// the sanitizer build stops it there, with the stack of the read, instead of letting it read whatever moved in.
TEST(PoolPoison, AReadOfACollectedLuaValueIsReportedByTheSanitizer)
{
    if (!CLuaPool::kPoisonsFreeBlocks)
        GTEST_SKIP() << "only the sanitizer build poisons the pool's free blocks";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto readAfterCollection = [](size_t offset) {
        CLuaPool pool;
        if (!pool.Init(kLength))
            return;
        lua_State* L = lua_newstate(&CLuaPool::LuaAlloc, &pool);
        const auto* value = static_cast<const volatile unsigned char*>(lua_newuserdata(L, 64));
        lua_pop(L, 1);
        lua_gc(L, LUA_GCCOLLECT, 0);
        [[maybe_unused]] const unsigned char byte = value[offset];
        lua_close(L);
        std::exit(0); // a read that went unseen ends the child as a success: no death, the test fails
    };
    // The value's first and last bytes: the pool's free-list links overlay neither.
    for (size_t offset : {size_t{0}, size_t{63}})
        EXPECT_DEATH(readAfterCollection(offset), "AddressSanitizer: use-after-poison") << "offset " << offset;
}

} // namespace
