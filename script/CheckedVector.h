/*
 * Registers a bounds-checked vector class and its iterators with Lua and carries out the script
 * calls on them. A call lands in a function of CheckedVectorRows or a small lambda, which checks
 * positions and sizes first and then edits the elements through CheckedVector::Change. A failed
 * check ends in RefuseSequenceUse, which throws, so the code after a check may rely on it and the
 * vector is still untouched. Vector and positions share a SequenceControl: Change raises its
 * generation when the storage moves, and a position compares that number with the one it copied
 * when it was made.
 */
#pragma once
// A standard vector as scripts hold it, with its four iterator classes. Script iterators are positions checked
// on every use: each knows its vector through a control block that the vector shares with them, so that an
// iterator whose vector went, whose storage moved since (growth, a refill by the engine), or that lies outside
// its vector is refused with a report and changes nothing. A swap exchanges the control blocks with the
// storage, so iterators follow their elements into the other vector.

#include "script/Bind.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kxbind::i {

struct SequenceControl {
    // Typed as void so that one control type serves vectors of any element;
    // CheckedPosition<E>::Owner casts it back to CheckedVector<E>, the type that stored it.
    void* owner = nullptr; // the vector; null once it went
    // Counts storage moves. A position whose copy of this number differs is stale.
    uint64_t generation = 0;
};

// The memory one container a script grows may take: an eighth of the machine's memory, and never more than
// 256 MB, so that a runaway loop gets a report long before the machine runs short.
inline size_t ScriptContainerBytes()
{
    // Worked out once, on the first call, and kept for the life of the process.
    static const size_t bytes = [] {
        constexpr size_t kCeiling = size_t(256) << 20;
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        // sysconf returns -1 when it can't tell; the ceiling then stands alone.
        if (pages <= 0 || pageSize <= 0)
            return kCeiling;
        // Dividing before multiplying keeps the product small. With 1 GiB in 4096-byte pages:
        // 262144 / 8 * 4096 = 128 MiB; from 2 GiB on, the 256 MB ceiling applies.
        return std::min(kCeiling, static_cast<size_t>(pages) / 8 * static_cast<size_t>(pageSize));
    }();
    return bytes;
}
// How many elements of that size one script container may hold.
inline size_t ScriptContainerLimit(size_t elementBytes) { return ScriptContainerBytes() / elementBytes; }
inline constexpr char kSubscriptReport[] = "invalid vector<T> subscript";
inline constexpr char kTooLongReport[] = "vector<T> too long";

// Never returns, so callers need no return or else after it. Without a current host the report is
// skipped, but the call is still aborted by the throw.
[[noreturn]] inline void RefuseSequenceUse(const char* text)
{
    if (CHost* host = CHost::GetCurrentHost())
        host->Error("%s", text);
    throw CallAborted{};
}

template <typename E>
class CheckedVector {
public:
    CheckedVector() = default;
    // Copies the elements only. m_control comes from its default initializer, so the copy starts
    // with its own control block and no iterator of the source refers to it.
    CheckedVector(const CheckedVector& other) : m_items(other.m_items) {}
    CheckedVector& operator=(const CheckedVector& other)
    {
        // The target keeps its control block: its iterators go stale only if the copied elements
        // needed new storage.
        Change([&](std::vector<E>& items) { items = other.m_items; });
        return *this;
    }
    // Positions may outlive the vector, since they share ownership of the block; the null owner is
    // how they find out.
    ~CheckedVector() { m_control->owner = nullptr; }

    const std::vector<E>& Items() const { return m_items; }
    const std::shared_ptr<SequenceControl>& Control() const { return m_control; }

    // Every change goes through here: a move of the storage makes the iterators made before it stale.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// The old address is only compared as a number; gcc 12 takes that for a use of the freed storage.
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    // Compares address and capacity before and after the change, because a new buffer may land at
    // the old address. A push_back at size 4, capacity 4 reallocates and raises the generation;
    // with spare capacity it stays, and old iterators remain usable as positions. They hold an
    // index, not an element: after an insert at 0 without reallocation, position 2 designates what
    // was at 1.
    template <typename F>
    void Change(F&& change)
    {
        // Taken as a number before the change, since the buffer may be freed by it.
        const auto data = reinterpret_cast<uintptr_t>(m_items.data());
        const size_t capacity = m_items.capacity();
        change(m_items);
        if (reinterpret_cast<uintptr_t>(m_items.data()) != data || m_items.capacity() != capacity)
            ++m_control->generation;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    void Swap(CheckedVector& other)
    {
        m_items.swap(other.m_items);
        m_control.swap(other.m_control);
        // The blocks have changed places but still name their former vectors, so both owners must
        // be set again. The generations travel along, which keeps existing iterators valid.
        m_control->owner = this;
        other.m_control->owner = &other;
    }
    static size_t MaxSize() { return ScriptContainerLimit(sizeof(E)); }
    static void CheckGrowth(size_t size, size_t added)
    {
        // Testing added first keeps MaxSize() - added from wrapping below zero. With a limit of
        // 100, size 98 and added 3, 98 > 97 is refused. Callers that replace the contents pass
        // size 0.
        if (added > MaxSize() || size > MaxSize() - added)
            RefuseSequenceUse(kTooLongReport);
    }

private:
    std::vector<E> m_items;
    // Never null: construction makes a block and Swap only exchanges two existing ones.
    // ~CheckedVector and Control's users rely on that.
    std::shared_ptr<SequenceControl> m_control = std::make_shared<SequenceControl>(SequenceControl{this, 0});
};

// A position in a CheckedVector. For the reverse kinds, index is the underlying position: the element designated
// is the one before it, and moving forward moves toward the front.
template <typename E, bool Const, bool Reverse>
struct CheckedPosition {
    // Null in a default-made position, which Owner refuses like one whose vector is gone.
    std::shared_ptr<SequenceControl> control;
    size_t index = 0;
    uint64_t generation = 0;

    static constexpr bool kConst = Const;
    static constexpr bool kReverse = Reverse;

    static CheckedPosition At(const CheckedVector<E>& v, size_t index)
    {
        return CheckedPosition{v.Control(), index, v.Control()->generation};
    }
    // The gate for each use of a position. The order matters: the block must exist and have an
    // owner before the generation is compared and the vector read. An index equal to the size
    // passes, because that is the end position; Element refuses it where an element is needed.
    CheckedVector<E>& Owner() const
    {
        if (!control || !control->owner)
            RefuseSequenceUse("iterator: its vector is gone");
        if (generation != control->generation)
            RefuseSequenceUse("iterator: its vector's storage moved since the iterator was made");
        auto& owner = *static_cast<CheckedVector<E>*>(control->owner);
        if (index > owner.Items().size())
            RefuseSequenceUse("iterator: the position lies outside its vector");
        return owner;
    }
    // The vector index of the element designated.
    size_t Element() const
    {
        const size_t size = Owner().Items().size();
        // For a vector of 3, rbegin has index 3 and designates element 2, while rend has index 0
        // and designates nothing; forward, index 3 is the one without an element.
        if (Reverse ? index == 0 : index >= size)
            RefuseSequenceUse("iterator: no element at the end of the vector");
        return Reverse ? index - 1 : index;
    }
    // Returns a new position and leaves this one alone. Signed 64-bit arithmetic lets a move
    // before the front show up as a negative target. Reaching 0 or the size is allowed, so both
    // ends can be reached; a reverse position at 3 moved by 1 lands on 2.
    CheckedPosition Moved(int64_t step) const
    {
        const auto size = static_cast<int64_t>(Owner().Items().size());
        const int64_t target = static_cast<int64_t>(index) + (Reverse ? -step : step);
        if (target < 0 || target > size)
            RefuseSequenceUse("iterator: the move leaves the vector");
        return CheckedPosition{control, static_cast<size_t>(target), generation};
    }
    // Distance from the start in the direction of the kind (for comparisons).
    int64_t Order(const CheckedPosition& other) const
    {
        // Called for their checks alone: both positions must be usable before their indexes mean
        // anything.
        Owner();
        other.Owner();
        if (control != other.control)
            RefuseSequenceUse("iterator: the iterators belong to different vectors");
        // Negative when this position comes first. In a vector of 3, rbegin against rend gives 0 -
        // 3 = -3.
        return Reverse ? static_cast<int64_t>(other.index) - static_cast<int64_t>(index)
                       : static_cast<int64_t>(index) - static_cast<int64_t>(other.index);
    }
    // The elements of [first, last) in the order of the kind.
    static std::vector<E> Range(const CheckedPosition& first, const CheckedPosition& last)
    {
        // Order also checks both positions and that they share a vector. Equal positions pass and
        // give an empty result.
        if (first.Order(last) > 0)
            RefuseSequenceUse("iterator: the range ends before it starts");
        const std::vector<E>& items = first.Owner().Items();
        // Converts underlying indexes to offsets from the back. With 4 elements, first.index 3 and
        // last.index 1 give offsets 1 and 3, thus elements 2 and 1 in that order.
        if (Reverse)
            return std::vector<E>(items.rbegin() + static_cast<std::ptrdiff_t>(items.size() - first.index),
                                  items.rbegin() + static_cast<std::ptrdiff_t>(items.size() - last.index));
        return std::vector<E>(items.begin() + static_cast<std::ptrdiff_t>(first.index),
                              items.begin() + static_cast<std::ptrdiff_t>(last.index));
    }
};

// Builds the script class for one iterator kind; direction comes from P's Moved and Order, so the
// same lambdas serve the four kinds.
template <typename E, typename P>
ClassDeclaration<P> DeclarePositionClass(const char* name)
{
    ClassDeclaration<P> cls(name);
    // inc and dec assign only after Moved succeeds, so a refused step leaves the iterator where it
    // was. The last operator widens step before negating it, as the smallest int has no positive
    // counterpart in int.
    cls.Operator(
           6, +[](const P& a, const P& b) -> bool { return a.Order(b) == 0; })
        .Function(
            "inc", +[](P& p) { p = p.Moved(1); })
        .Function(
            "dec", +[](P& p) { p = p.Moved(-1); })
        .Operator(
            7, +[](const P& a, const P& b) -> bool { return a.Order(b) < 0; })
        .Operator(
            8, +[](const P& a, const P& b) -> bool { return a.Order(b) <= 0; })
        .Operator(
            0, +[](const P& p, int step) -> P { return p.Moved(step); })
        .Operator(
            1, +[](const P& p, int step) -> P { return p.Moved(-int64_t(step)); });
    auto get = +[](P& p) -> E { return p.Owner().Items()[p.Element()]; };
    // Const kinds get a getter only, so value is read-only for them.
    if constexpr (P::kConst) {
        cls.Property("value", get);
    } else {
        cls.template Property<E, E>(
            "value", get, +[](P& p, E value) {
                // Checked and converted to a vector index before the write. Overwriting an element
                // doesn't move the storage, so iterators stay valid.
                const size_t at = p.Element();
                p.Owner().Change([&](std::vector<E>& items) { items[at] = value; });
            });
    }
    return cls;
}

// The vector class and, in the table of the same name, its iterator classes.
template <typename E>
struct CheckedVectorRows {
    using V = CheckedVector<E>;
    using It = CheckedPosition<E, false, false>;
    using CIt = CheckedPosition<E, true, false>;
    using RIt = CheckedPosition<E, false, true>;
    using CRIt = CheckedPosition<E, true, true>;

    // Makes n value-initialized elements (0 for numbers). The size check comes before new, so a
    // refused count creates no vector.
    static V* MakeCount(unsigned n)
    {
        V::CheckGrowth(0, n);
        auto* v = new V;
        v->Change([&](std::vector<E>& items) { items.resize(n); });
        return v;
    }
    static V* MakeFilled(unsigned n, E e)
    {
        V::CheckGrowth(0, n);
        auto* v = new V;
        v->Change([&](std::vector<E>& items) { items.assign(n, e); });
        return v;
    }
    // Checks that a position belongs to v and is still usable. Identity is the control block, so
    // after a swap an older iterator is accepted by the other vector and refused by this one.
    static V& Mine(V& v, const It& where)
    {
        if (where.control != v.Control())
            RefuseSequenceUse("iterator: the position belongs to another vector");
        where.Owner();
        return v;
    }
    template <typename P>
    static void InsertRange(V& v, const It& where, const P& first, const P& last)
    {
        Mine(v, where);
        // Copied out first, because the range may lie in v itself, where the insertion would shift
        // or free the elements being read.
        const std::vector<E> range = P::Range(first, last);
        V::CheckGrowth(v.Items().size(), range.size());
        v.Change([&](std::vector<E>& items) {
            // where may be the end position, which appends.
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(where.index), range.begin(), range.end());
        });
    }
    template <typename P>
    static void AssignRange(V& v, const P& first, const P& last)
    {
        // The copy lets a vector be assigned a part of itself, which std::vector::assign does not
        // permit with its own iterators.
        const std::vector<E> range = P::Range(first, last);
        v.Change([&](std::vector<E>& items) { items.assign(range.begin(), range.end()); });
    }
    // Indexes count from 0, so the size itself is already refused.
    static E At(const V& v, unsigned index)
    {
        if (index >= v.Items().size())
            RefuseSequenceUse(kSubscriptReport);
        return v.Items()[index];
    }
    // Serves front (true) and back (false); the empty check is needed because std::vector leaves
    // both undefined there.
    static E End(const V& v, bool front)
    {
        if (v.Items().empty())
            RefuseSequenceUse(front ? "front: the vector is empty" : "back: the vector is empty");
        return front ? v.Items().front() : v.Items().back();
    }
    static It Erase(V& v, const It& pos)
    {
        Mine(v, pos).Items();
        // Refuses the end position, which Mine lets through but erase does not accept.
        pos.Element();
        v.Change([&](std::vector<E>& items) { items.erase(items.begin() + static_cast<std::ptrdiff_t>(pos.index)); });
        // The same index now designates the element after the erased one, or the end. Erasing
        // index 1 of 3 returns 1, formerly element 2; an old end iterator at 3 is now outside and
        // refused.
        return It::At(v, pos.index);
    }
    static It EraseRange(V& v, const It& first, const It& last)
    {
        Mine(v, first);
        Mine(v, last);
        // Both are forward positions of v by now, so plain indexes can be compared. Equal ones
        // erase nothing.
        if (first.index > last.index)
            RefuseSequenceUse("iterator: the range ends before it starts");
        v.Change([&](std::vector<E>& items) {
            items.erase(items.begin() + static_cast<std::ptrdiff_t>(first.index),
                        items.begin() + static_cast<std::ptrdiff_t>(last.index));
        });
        return It::At(v, first.index);
    }
    static void InsertCount(V& v, const It& where, unsigned n, E e)
    {
        Mine(v, where);
        V::CheckGrowth(v.Items().size(), n);
        v.Change([&](std::vector<E>& items) {
            items.insert(items.begin() + static_cast<std::ptrdiff_t>(where.index), n, e);
        });
    }
    static It InsertOne(V& v, const It& where, E e)
    {
        InsertCount(v, where, 1, e);
        // where may have gone stale if the insertion reallocated, but its index still names the
        // new element's place, so a fresh position is made from it.
        return It::At(v, where.index);
    }

    // Registers the vector class under name in parent, with its iterator classes beside it. Many
    // functions appear twice, for a mutable and a const vector: begin gives an iterator for the
    // first and a const_iterator for the second.
    static void Declare(NamespaceDeclaration& parent, const char* name)
    {
        NamespaceDeclaration* positions = CHost::CreateNamespaceDeclaration(name);
        positions->AddClass(DeclarePositionClass<E, It>("iterator"))
            .AddClass(DeclarePositionClass<E, CIt>("const_iterator"))
            .AddClass(DeclarePositionClass<E, RIt>("reverse_iterator"))
            .AddClass(DeclarePositionClass<E, CRIt>("const_reverse_iterator"));

        // The end position is registered as _end because end is a reserved word in Lua. Sizes go
        // out as double, which holds counts of this range exactly.
        ClassDeclaration<V> cls(name);
        cls.template Ctor<>()
            .template Ctor<const V&>(nullptr, true)
            .Function(
                "begin", +[](V& v) { return It::At(v, 0); })
            .Function(
                "begin", +[](const V& v) { return CIt::At(v, 0); })
            .Function(
                "clear", +[](V& v) { v.Change([](std::vector<E>& items) { items.clear(); }); })
            .Function(
                "empty", +[](const V& v) { return v.Items().empty(); })
            .Function(
                "_end", +[](V& v) { return It::At(v, v.Items().size()); })
            .Function(
                "_end", +[](const V& v) { return CIt::At(v, v.Items().size()); })
            .Function("erase", &Erase)
            .Function("erase", &EraseRange)
            .Function("insert", &InsertRange<It>)
            .Function("insert", &InsertRange<CIt>)
            .Function("insert", &InsertRange<RIt>)
            .Function("insert", &InsertRange<CRIt>)
            .Function(
                "rbegin", +[](V& v) { return RIt::At(v, v.Items().size()); })
            .Function(
                "rbegin", +[](const V& v) { return CRIt::At(v, v.Items().size()); })
            .Function(
                "rend", +[](V& v) { return RIt::At(v, 0); })
            .Function(
                "rend", +[](const V& v) { return CRIt::At(v, 0); })
            .Function(
                "size", +[](const V& v) { return double(v.Items().size()); })
            .Function(
                "swap", +[](V& v, V& other) { v.Swap(other); })
            .template Factory<&MakeCount>()
            .template Factory<&MakeFilled>()
            .Function(
                "front", +[](V& v) { return End(v, true); })
            .Function(
                "front", +[](const V& v) { return End(v, true); })
            .Function(
                "assign",
                +[](V& v, unsigned n, E e) {
                    // The old contents are replaced, so n alone is held against the limit.
                    V::CheckGrowth(0, n);
                    v.Change([&](std::vector<E>& items) { items.assign(n, e); });
                })
            .Function("assign", &AssignRange<It>)
            .Function("assign", &AssignRange<CIt>)
            .Function("assign", &AssignRange<RIt>)
            .Function("assign", &AssignRange<CRIt>)
            .Function(
                "at", +[](V& v, unsigned index) { return At(v, index); })
            .Function(
                "at", +[](const V& v, unsigned index) { return At(v, index); })
            .Function(
                "back", +[](V& v) { return End(v, false); })
            .Function(
                "back", +[](const V& v) { return End(v, false); })
            .Function(
                "capacity", +[](const V& v) { return double(v.Items().capacity()); })
            .Function("insert", &InsertCount)
            .Function("insert", &InsertOne)
            .Function(
                "max_size", +[](const V&) { return double(V::MaxSize()); })
            .Function(
                "pop_back",
                +[](V& v) {
                    // On an empty vector this does nothing and reports nothing, unlike front and
                    // back, which refuse.
                    if (!v.Items().empty())
                        v.Change([](std::vector<E>& items) { items.pop_back(); });
                })
            .Function(
                "push_back",
                +[](V& v, E e) {
                    V::CheckGrowth(v.Items().size(), 1);
                    v.Change([&](std::vector<E>& items) { items.push_back(e); });
                })
            .Function(
                "reserve",
                +[](V& v, unsigned n) {
                    // Reserved room counts against the limit even before elements fill it. A
                    // reserve that raises the capacity makes existing iterators stale; a smaller
                    // one changes nothing.
                    V::CheckGrowth(0, n);
                    v.Change([&](std::vector<E>& items) { items.reserve(n); });
                })
            .Function(
                "resize", +[](V& v, unsigned n, E e) {
                    // n is the final size, not an addition, hence the 0. Growing fills with e;
                    // shrinking keeps the storage, so iterators still within the new size remain
                    // usable.
                    V::CheckGrowth(0, n);
                    v.Change([&](std::vector<E>& items) { items.resize(n, e); });
                });
        // The vector's class table and the namespace of its iterators are one table.
        parent.AddClass(cls);
        parent.AddNamespace(positions);
    }
};

} // namespace kxbind::i
