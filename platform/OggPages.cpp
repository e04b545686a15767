/*
 * Wraps libogg's sync state: Feed copies bytes in, Next cuts whole pages out, and Reset drops
 * whatever is still buffered.
 */
#include "platform/OggPages.h"

#include <cstring>
#include <limits>

namespace kx::platform {

COggPages::COggPages() { ogg_sync_init(&m_sync); }

COggPages::~COggPages() { ogg_sync_clear(&m_sync); }

bool COggPages::Next(ogg_page& page)
{
    for (;;) {
        const int got = ogg_sync_pageout(&m_sync, &page);
        if (got >= 0)
            return got > 0;
    }
}

bool COggPages::Feed(const void* bytes, size_t count)
{
    // libogg counts in long, which is 32 bits wide on some platforms, so larger counts are refused
    // before the casts.
    if (count == 0 || count > size_t(std::numeric_limits<long>::max()))
        return false;
    char* buffer = ogg_sync_buffer(&m_sync, long(count));
    if (!buffer)
        return false;
    std::memcpy(buffer, bytes, count);
    ogg_sync_wrote(&m_sync, long(count));
    return true;
}

void COggPages::Reset() { ogg_sync_reset(&m_sync); }

} // namespace kx::platform
