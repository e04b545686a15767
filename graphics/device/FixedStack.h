#pragma once
// Stack of a fixed number of entries inside the owning object: no allocation while a frame is drawn.
// A push onto a full stack and a pop from an empty one are refused (false) instead of leaving the array.

namespace kx::misc {

template <class T, int N = 32>
class CFixedStack {
public:
    static constexpr int kCapacity = N;

    bool Push(const T& value)
    {
        if (m_top + 1 >= N) {
            return false;
        }
        m_items[++m_top] = value;
        return true;
    }
    bool Pop()
    {
        if (m_top < 0) {
            return false;
        }
        --m_top;
        return true;
    }
    void Clear() { m_top = -1; }
    bool Empty() const { return m_top < 0; }
    int Size() const { return m_top + 1; }
    // Only valid when not empty.
    T& Top() { return m_items[m_top]; }
    const T& Top() const { return m_items[m_top]; }

private:
    T m_items[N]{};
    int m_top = -1;
};

} // namespace kx::misc
