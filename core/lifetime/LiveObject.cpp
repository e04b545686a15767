#include "core/lifetime/LiveTable.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace kx::misc {

void CLiveTable::Grow()
{
    const size_t capacity = m_capacity ? m_capacity * 2 : 1024;
    // The old slots are freed unless they are the empty start; the table itself is never freed (see the header).
    std::unique_ptr<Slot[]> old(m_slots == s_none ? nullptr : m_slots);
    const size_t oldCapacity = m_capacity;
    m_slots = new Slot[capacity]();
    m_capacity = capacity;
    m_mask = capacity - 1;
    m_shift = 64 - static_cast<unsigned>(__builtin_ctzll(capacity));
    for (size_t i = 0; i < oldCapacity; ++i)
        if (old[i].object) {
            size_t at = Home(old[i].object);
            while (m_slots[at].object)
                at = (at + 1) & m_mask;
            m_slots[at] = old[i];
        }
}

void CLiveTable::WrongThread()
{
    std::fputs("live objects are made, freed and checked on the main thread only\n", stderr);
    std::abort();
}

} // namespace kx::misc
