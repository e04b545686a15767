#pragma once
// Where the time of a measured frame goes: scripts, widgets, quest, drawing submission and the rest. The
// counters are plain steady-clock readings taken only on the thread that switched them on, and only while the
// game measures its frame rate; otherwise a scope costs one test of a thread-local pointer.

#include <array>
#include <chrono>

namespace kx::core {

class CFrameTiming {
public:
    enum Part { Other, Scripts, Widgets, Quest, Submission, PartCount };
    using Clock = std::chrono::steady_clock;

    // Switches the counters on or off for the calling thread and empties them.
    static void Enable(bool on);
    static bool IsEnabled();
    static void Reset();
    // Seconds spent in each part since the last reset; time in a nested part counts only there.
    static std::array<double, PartCount> Seconds();

    class Scope {
    public:
        explicit Scope(Part part)
        {
            if (IsEnabled())
                Enter(part);
        }
        ~Scope()
        {
            if (m_active)
                Leave(m_previous);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        void Enter(Part part);
        void Leave(Part previous);
        bool m_active = false;
        Part m_previous = Other;
    };
};

} // namespace kx::core
