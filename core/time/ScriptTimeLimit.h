#pragma once
// How long a call from the engine into scripts may run. The outermost call starts the clock and the calls it
// makes into scripts share its time; the script host's count hook asks IsOver every few thousand instructions and
// ends the call with an error. Time the engine spends waiting for the player inside such a call (a box, a modal
// run) is not charged, and calls made meanwhile are outermost calls of their own.
//
// The clock lives on the thread that runs scripts; RequestStop alone may be called from any thread or from a
// signal handler.

#include <cstdint>

namespace kx::core {

class CSettingsGroup;

class CScriptTimeLimit {
public:
    static constexpr int64_t kDefaultMilliseconds = 5000;
    // Each call of the close that follows a stop request (quest.OnClose, the level's close): the whole close must
    // end well within the grace the process is given (core/StopRequest.h), whatever the game's own limit. As the
    // grace does, it leaves out what the closing thread waited for a processor or the disk (a loaded machine must not
    // cut the save the player closed the game with), up to kCloseClockMilliseconds on the clock.
    static constexpr int64_t kCloseMilliseconds = 1000;
    static constexpr int64_t kCloseClockMilliseconds = 10 * kCloseMilliseconds;
    static constexpr const char* kSettingName = "lua_time_limit";

    // The game's own limit: kSettingName on the settings of "game.xml", in seconds, 0 for none. A value that is not
    // a number of seconds is logged and the default kept.
    static void Configure(const CSettingsGroup& settings);

    // Zero or less switches the limit off (a stop request still ends calls).
    static void SetLimitMilliseconds(int64_t milliseconds);
    // The limit in force: the game's own, or during the close kCloseMilliseconds when that is shorter (or the game's
    // is off); 0 for none.
    static int64_t GetLimitMilliseconds();

    // Async-signal-safe: every running call into scripts ends at its next count, every new one is refused, for
    // the rest of the process (the game is closing).
    static void RequestStop() noexcept;
    static bool IsStopRequested() noexcept;
    // The scripts that ran at the request have ended: the close's own calls run again, each under
    // kCloseMilliseconds (or the game's limit when shorter), for the rest of the process.
    static void BeginClose() noexcept;
    // Back to a run's start: no stop asked for, no close under way. A process runs one game; the tests that run
    // several in one process call this between them. (The stop request itself is core::ClearStopRequest's.)
    static void ResetForNextGame() noexcept;

    // The clock the limit runs on, in milliseconds: a coarse one, whose ticks lag a finer clock's by up to a few
    // milliseconds, so that what measures a call against the limit reads this one.
    static int64_t NowMilliseconds() noexcept;

    // Whether the running call is past its limit or a stop was asked for.
    static bool IsOver() noexcept;
    // Whether a call is running (and not paused): a call made now runs on its time.
    static bool IsCallRunning() noexcept;

    // Held around every call from the engine into scripts.
    class Call {
    public:
        Call() noexcept;
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
    };

    // Held while the engine waits for the player (or for another reason the script is not at fault) inside a call.
    class Pause {
    public:
        Pause() noexcept;
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        int m_depth;
        int64_t m_start;
        int64_t m_pausedAt;
        long long m_startWaited;
        long long m_pausedWaited;
    };
};

} // namespace kx::core
