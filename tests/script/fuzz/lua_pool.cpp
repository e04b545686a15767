// Random allocation traffic against the Lua pool: contents must survive and the block structure must
// stay sound whatever the order of requests.

#include "script/bind/LuaPool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

// Each three input bytes form one request: the first picks the operation modulo 3, the other two
// give the size, and the third doubles as fill byte and block index. A tail of one or two bytes is
// ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kxbind::CLuaPool pool;
    if (!pool.Init(32 * 1024))
        return 0;
    struct Live {
        unsigned char* p;
        uint32_t size;
        unsigned char fill;
    };
    std::vector<Live> live;
    for (size_t i = 0; i + 2 < size; i += 3) {
        const uint8_t op = data[i] % 3;
        // Twelve bits plus one, so the size runs from 1 to 4096 and is never zero: bytes 0x01 and
        // 0x20 give 0x012 + 1 = 19.
        const uint32_t amount = (uint32_t(data[i + 1]) << 4 | data[i + 2] >> 4) + 1;
        // With no live block each operation becomes an allocation, which also keeps the modulo
        // below from dividing by zero.
        if (op == 0 || live.empty()) {
            auto* p = static_cast<unsigned char*>(pool.Alloc(amount));
            if (p) {
                std::memset(p, data[i + 2], amount);
                live.push_back({p, amount, data[i + 2]});
            }
            continue;
        }
        const size_t k = data[i + 2] % live.size();
        for (uint32_t b = 0; b < live[k].size; ++b)
            if (live[k].p[b] != live[k].fill)
                std::abort();
        if (op == 1) {
            pool.Free(live[k].p);
            live.erase(live.begin() + long(k));
        } else if (auto* q = static_cast<unsigned char*>(pool.Realloc(live[k].p, amount))) {
            // Only the smaller of the two sizes must keep its contents. The whole block is then
            // refilled, so the bytes gained by growing can be checked next time.
            const uint32_t kept = amount < live[k].size ? amount : live[k].size;
            for (uint32_t b = 0; b < kept; ++b)
                if (q[b] != live[k].fill)
                    std::abort();
            std::memset(q, live[k].fill, amount);
            live[k].p = q;
            live[k].size = amount;
        }
    }
    if (!pool.CheckInvariants())
        std::abort();
    // Once everything is returned, the free space must have merged back into a single block.
    for (const Live& l : live)
        pool.Free(l.p);
    if (pool.CountFreeBlocks() != 1 || pool.GetUsedBytes() != 0)
        std::abort();
    return 0;
}
