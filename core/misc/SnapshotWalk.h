#pragma once
// The walk scripts take over a list the engine may change or free while the walk is kept: it holds copies of
// the list's entries (counted pointers, mostly) as they were when it began, so an entry dropped mid-walk, or a
// list gone with its owner, never leaves a dangling position, and the entries live as long as the walk.
// Source names the list the walk was taken from, so walks of different lists are different classes to scripts;
// Const picks the class that hands out const entries only; CopyOut hands each entry out as a copy of its own.

#include <cstddef>
#include <type_traits>
#include <vector>

namespace kx::misc {

template <class Value, bool Const, class Source, bool CopyOut = false>
class CSnapshotWalk {
public:
    using Out = std::conditional_t<CopyOut, Value, Value&>;
    // A read-only walk hands out read-only entries, copies included.
    using ConstOut = std::conditional_t<CopyOut, const Value, const Value&>;

    CSnapshotWalk() = default;
    explicit CSnapshotWalk(const Source& list) : m_items(list.begin(), list.end()) {}

    // Only valid while !IsEnd(): the binding refuses Get at the end before it gets here.
    Out Get() { return m_items[m_at]; }
    ConstOut Get() const { return m_items[m_at]; }
    void Next()
    {
        if (!IsEnd())
            ++m_at;
    }
    bool IsEnd() const { return m_at >= m_items.size(); }

private:
    std::vector<Value> m_items;
    size_t m_at = 0;
};

} // namespace kx::misc
