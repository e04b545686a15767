#pragma once
// Objects that scripts and holders may keep by address after the engine destroyed them. Each live object has a
// serial number. A destroyed object's address may come back for a new object, which gets a new serial: a keeper
// that compares the serial it saw never takes the newcomer for the object it kept. Thread-safe: textures and
// fonts may be made on a loading thread while the main thread checks values.

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace kx::misc {

class CLiveRegistry {
public:
    // The serial given to the object (never 0).
    uint32_t Add(const void* object)
    {
        const std::lock_guard lock(m_mutex);
        if (++m_last == 0)
            ++m_last;
        m_live[object] = m_last;
        return m_last;
    }
    void Remove(const void* object)
    {
        const std::lock_guard lock(m_mutex);
        m_live.erase(object);
    }
    // The serial of the object that lives at the address, 0 when none does.
    uint32_t Serial(const void* object) const
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_live.find(object);
        return it == m_live.end() ? 0 : it->second;
    }
    size_t Size() const
    {
        const std::lock_guard lock(m_mutex);
        return m_live.size();
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<const void*, uint32_t> m_live;
    uint32_t m_last = 0;
};

} // namespace kx::misc
