#pragma once
// Owning holders of one timer or one group timer: the held object is removed from its time manager when the
// holder goes. Copying a holder duplicates what it holds, so two holders never share an object. Scripts use
// them to keep a timer exactly as long as they keep the holder.

namespace kx::core {

class CGroupTimer;
class CTimer;

class CTimerWrapper {
public:
    // Takes the timer over (null: holds nothing).
    explicit CTimerWrapper(CTimer* timer = nullptr) : m_timer(timer) {}
    CTimerWrapper(const CTimerWrapper& source);
    CTimerWrapper& operator=(const CTimerWrapper& source);
    ~CTimerWrapper();

    // Null when empty, and when the timer was removed from its manager by other means.
    CTimer* Get();
    const CTimer* Get() const;

private:
    void Release();
    CTimer* m_timer;
};

class CGroupTimerWrapper {
public:
    explicit CGroupTimerWrapper(CGroupTimer* group = nullptr) : m_group(group) {}
    CGroupTimerWrapper(const CGroupTimerWrapper& source);
    CGroupTimerWrapper& operator=(const CGroupTimerWrapper& source);
    ~CGroupTimerWrapper();

    CGroupTimer* Get();
    const CGroupTimer* Get() const;

private:
    void Release();
    CGroupTimer* m_group;
};

} // namespace kx::core
