#pragma once
// The table of live objects. Each live object has a serial number. A destroyed object's address may come back for
// a new object, which gets a new serial: a keeper that compares the serial it saw never takes the newcomer for the
// object it kept.
//
// One flat table with linear probing, keyed by address: adding, removing and finding an object allocate nothing
// and take no lock, since every live object is made, freed and checked on one thread, the main thread (the first
// one that uses the table). Debug builds stop on a use from any other thread. Inline, and with no destructor to
// run: every bound call on an engine-held object looks here, and objects with static storage still leave the
// table during the exit.

#include <cstddef>
#include <cstdint>

namespace kx::misc {

// 64 bits: a serial is never given twice in the life of a process, so a kept serial never matches a newcomer.
using LiveSerial = uint64_t;

class CLiveTable {
public:
    // The serial given to the object (never 0, never given twice).
    LiveSerial Add(const void* object)
    {
        CheckThread();
        // At most a quarter full: probes stay short, for finding and for the shifts of a removal.
        if ((m_size + 1) * 4 > m_capacity)
            Grow();
        size_t at = Home(object);
        while (m_slots[at].object)
            at = (at + 1) & m_mask;
        ++m_size;
        m_slots[at] = Slot{object, ++m_last};
        return m_last;
    }
    void Remove(const void* object)
    {
        CheckThread();
        size_t at = Home(object);
        while (m_slots[at].object != object) {
            if (!m_slots[at].object)
                return;
            at = (at + 1) & m_mask;
        }
        // Shifts back the entries that probed past the freed slot, so every search still ends at an empty one.
        for (size_t next = (at + 1) & m_mask; m_slots[next].object; next = (next + 1) & m_mask) {
            // An entry may move to the hole when its home does not lie in (at, next] cyclically.
            if (((next - Home(m_slots[next].object)) & m_mask) >= ((next - at) & m_mask)) {
                m_slots[at] = m_slots[next];
                at = next;
            }
        }
        m_slots[at] = Slot{};
        --m_size;
        ++m_epoch;
    }
    // The serial of the object that lives at the address, 0 when none does (null included).
    LiveSerial Serial(const void* object) const
    {
        CheckThread();
        if (!object)
            return 0;
        for (size_t at = Home(object);; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.object == object)
                return slot.serial;
            if (!slot.object)
                return 0;
        }
    }
    size_t Size() const { return m_size; }
    // Changes whenever an object leaves the table, and is never 0: a keeper that saw its object alive at an epoch
    // knows it still lives while the epoch stays, without looking it up.
    uint64_t Epoch() const { return m_epoch; }

private:
    struct Slot {
        const void* object;
        LiveSerial serial;
    };

    size_t Home(const void* object) const
    {
        // Fibonacci hashing: the high bits of the product mix every bit of the address.
        return static_cast<size_t>((reinterpret_cast<uintptr_t>(object) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void Grow();
    void CheckThread() const
    {
#ifndef NDEBUG
        static thread_local const char mark = 0;
        if (!m_thread)
            m_thread = &mark;
        else if (m_thread != &mark)
            WrongThread();
#endif
    }
    [[noreturn]] static void WrongThread();

    // Starts as two empty slots (the homes the first shift gives), so that a look-up before the first object finds
    // nothing without a test.
    static inline Slot s_none[2] = {};
    Slot* m_slots = s_none;
    size_t m_capacity = 0;
    size_t m_size = 0;
    size_t m_mask = 0;
    unsigned m_shift = 63;
    LiveSerial m_last = 0;
    uint64_t m_epoch = 1;
#ifndef NDEBUG
    // A mark of the owning thread: the address of a variable each thread has its own of.
    mutable const char* m_thread = nullptr;
#endif
};

// The one table of the process, ready before any object with static storage is made.
constinit inline CLiveTable g_liveObjects;

} // namespace kx::misc
