#pragma once
// Ogg pages framed out of bytes that arrive a chunk at a time: the one place that meets libogg's framing, for the
// sound streams and the video streams alike. Bytes that are not a page (lost sync, damage) are skipped until the
// next page begins.

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>

namespace kx::platform {

class COggPages {
public:
    COggPages();
    ~COggPages();
    COggPages(const COggPages&) = delete;
    COggPages& operator=(const COggPages&) = delete;

    // The next whole page, fed as needed with chunks of up to chunk bytes by fill(char* buffer, uint32_t
    // capacity), which returns how many it wrote and 0 at the end of the data. False when the data ends first.
    template <class Fill>
    bool Next(ogg_page& page, uint32_t chunk, Fill&& fill)
    {
        for (;;) {
            const int got = ogg_sync_pageout(&m_sync, &page);
            if (got > 0)
                return true;
            if (got < 0)
                continue; // bytes skipped to regain sync
            if (!Feed(chunk, fill))
                return false;
        }
    }
    // Only the pages the bytes fed so far hold.
    bool Next(ogg_page& page);
    // One chunk from fill, as Next takes it; false when fill has no more (or no buffer could be had).
    template <class Fill>
    bool Feed(uint32_t chunk, Fill&& fill)
    {
        char* buffer = ogg_sync_buffer(&m_sync, long(chunk));
        if (!buffer)
            return false;
        const uint32_t got = fill(buffer, chunk);
        if (got == 0)
            return false;
        ogg_sync_wrote(&m_sync, long(got));
        return true;
    }
    // Bytes already in hand as one chunk.
    bool Feed(const void* bytes, size_t count);
    // Forgets the bytes fed and not yet framed: reading starts again elsewhere in the data.
    void Reset();

private:
    ogg_sync_state m_sync{};
};

} // namespace kx::platform
