#pragma once
// The objects of one kind that scripts and holders may keep by address after the engine destroyed them. Each
// live object has a serial number. A destroyed object's address may come back for a new object, which gets a
// new serial: a keeper that compares the serial it saw never takes the newcomer for the object it kept.

#include <cstdint>
#include <unordered_map>

namespace kx::misc {

class CLiveRegistry {
public:
    void Add(const void* object)
    {
        if (++m_last == 0)
            ++m_last;
        m_live[object] = m_last;
    }
    void Remove(const void* object) { m_live.erase(object); }
    // The serial of the object that lives at the address, 0 when none does.
    uint32_t Serial(const void* object) const
    {
        const auto it = m_live.find(object);
        return it == m_live.end() ? 0 : it->second;
    }

private:
    std::unordered_map<const void*, uint32_t> m_live;
    uint32_t m_last = 0;
};

} // namespace kx::misc
