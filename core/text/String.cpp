/*
 * Implements the string operations once over raw memory, with the character size as an argument.
 * Assigning and appending cut the text to the room left, write the terminator and zero the cached
 * hash, which the equality test fills in again when it needs it. Capacities count the terminator;
 * lengths do not.
 */
#include "core/text/String.h"

#include "core/diag/Logger.h"

#include <atomic>

namespace kx::detail {

namespace {

uint32_t CharAt(const void* chars, size_t i, size_t charSize)
{
    // Read as unsigned, so bytes above 127 order after ASCII whatever the sign of char.
    if (charSize == 1)
        return static_cast<const unsigned char*>(chars)[i];
    uint16_t c;
    std::memcpy(&c, static_cast<const unsigned char*>(chars) + i * 2, 2);
    return c;
}

size_t Fit(size_t wanted, size_t room)
{
    if (wanted <= room)
        return wanted;
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true))
        KX_LOG("core", diag::LogWarning, "kx::String: text of %zu characters cut to %zu", wanted, room);
    return room;
}

void Terminate(void* chars, size_t at, size_t charSize)
{
    std::memset(static_cast<unsigned char*>(chars) + at * charSize, 0, charSize);
}

} // namespace

uint16_t StringHash(const void* chars, size_t length, size_t charSize)
{
    // Little-endian 16-bit words over the text bytes; an odd narrow length takes the terminator as the upper byte.
    const auto* bytes = static_cast<const unsigned char*>(chars);
    const size_t count = length * charSize;
    uint32_t h = 0;
    for (size_t i = 0; i < count; i += 2) {
        const uint32_t w = bytes[i] | (i + 1 < count ? uint32_t(bytes[i + 1]) << 8 : 0u);
        // Rotates the 16-bit hash right by one and adds the word: narrow "abc" goes from 0x6261 to
        // 0xB130 + 0x63 = 0xB193.
        h = ((h >> 1) + ((h & 1) << 15) + w) & 0xFFFF;
    }
    // Zero means "not computed" in the header, so a sum of zero, as for empty text, becomes 1.
    return h == 0 ? 1 : static_cast<uint16_t>(h);
}

void StringAssign(StringHeader& h, void* chars, size_t capacity, const void* src, size_t count, size_t charSize)
{
    const size_t n = Fit(count, capacity - 1);
    if (n)
        std::memmove(chars, src, n * charSize);
    Terminate(chars, n, charSize);
    h.length = static_cast<uint16_t>(n);
    h.hash = 0;
}

void StringAppend(StringHeader& h, void* chars, size_t capacity, const void* src, size_t count, size_t charSize)
{
    // Needs length to be at most capacity - 1, or the unsigned room would wrap round.
    const size_t n = Fit(count, capacity - 1 - h.length);
    if (n)
        std::memmove(static_cast<unsigned char*>(chars) + h.length * charSize, src, n * charSize);
    h.length = static_cast<uint16_t>(h.length + n);
    Terminate(chars, h.length, charSize);
    h.hash = 0;
}

int StringCompareChars(const void* chars, size_t length, const void* other, size_t otherLength, size_t charSize)
{
    const size_t n = length < otherLength ? length : otherLength;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = CharAt(chars, i, charSize), b = CharAt(other, i, charSize);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // When one text is a prefix of the other, the shorter sorts first.
    return length == otherLength ? 0 : (length < otherLength ? -1 : 1);
}

bool StringEquals(StringHeader& a, const void* aChars, StringHeader& b, const void* bChars, size_t charSize)
{
    if (a.length != b.length)
        return false;
    // Writes to the header even when comparing const strings; later comparisons reuse the value
    // until the text changes.
    if (a.hash == 0)
        a.hash = StringHash(aChars, a.length, charSize);
    if (b.hash == 0)
        b.hash = StringHash(bChars, b.length, charSize);
    if (a.hash != b.hash)
        return false;
    // Different texts can share a 16-bit hash, so the characters decide.
    return std::memcmp(aChars, bChars, a.length * charSize) == 0;
}

long StringFind(const void* chars, size_t length, const void* needle, size_t needleLength, size_t start,
                size_t charSize)
{
    // Testing start first keeps the subtraction from wrapping. An empty needle passes even at
    // start == length and is found there.
    if (start > length || needleLength > length - start)
        return -1;
    const auto* hay = static_cast<const unsigned char*>(chars);
    const size_t bytes = needleLength * charSize;
    for (size_t i = start; i + needleLength <= length; ++i)
        if (std::memcmp(hay + i * charSize, needle, bytes) == 0)
            return static_cast<long>(i);
    return -1;
}

} // namespace kx::detail
