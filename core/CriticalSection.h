#pragma once
// Recursive lock guarding one object's data against its own worker thread.

#include <mutex>

namespace kx::core {

class CCriticalSection {
public:
    void Enter() { m_mutex.lock(); }
    void Leave() { m_mutex.unlock(); }

    // Holds the section for one scope.
    class CScope {
    public:
        explicit CScope(CCriticalSection& section) : m_section(section) { m_section.Enter(); }
        ~CScope() { m_section.Leave(); }
        CScope(const CScope&) = delete;
        CScope& operator=(const CScope&) = delete;

    private:
        CCriticalSection& m_section;
    };

private:
    std::recursive_mutex m_mutex;
};

} // namespace kx::core
