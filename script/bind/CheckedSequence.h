#pragma once
// A standard sequence as scripts hold it (a vector or a list), with its four iterator classes. Script iterators are
// positions checked on every use: each knows its container through a control block that the container shares with
// them, so that an iterator whose container went, that no longer stands where it was made, or that lies outside its
// container is refused with a report and changes nothing. What standing where it was made means is the store's: a
// vector position is an index, stale once the storage moved; a list position is its element, good across every
// change that leaves that element in its list. A swap exchanges the control blocks with the contents, so iterators
// follow their elements into the other container.

#include "core/lifetime/LiveObject.h"
#include "script/bind/Bind.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kxbind::i {

struct SequenceControl {
    void* owner = nullptr; // the container; null once it went
    // Counts the changes after which positions cannot trust their place (see the store's Unsettled).
    uint64_t generation = 0;
};

// The memory one container a script grows may take: an eighth of the machine's memory, and never more than
// 256 MB, so that a runaway loop gets a report long before the machine runs short.
inline size_t ScriptContainerBytes()
{
    static const size_t bytes = [] {
        constexpr size_t kCeiling = size_t(256) << 20;
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0)
            return kCeiling;
        return std::min(kCeiling, static_cast<size_t>(pages) / 8 * static_cast<size_t>(pageSize));
    }();
    return bytes;
}
// How many elements of that size one script container may hold.
inline size_t ScriptContainerLimit(size_t elementBytes) { return ScriptContainerBytes() / elementBytes; }

// Reports a misuse of a script container or of its iterators and abandons the call. Each "%s" of the text names
// the kind of container ("vector", "list"), so that one family of texts serves every kind.
[[noreturn]] inline void RefuseSequenceUse(std::string_view text, const char* kind)
{
    std::string report;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "%s") == 0) {
            report += kind;
            ++at;
        } else {
            report += text[at];
        }
    }
    if (CHost* host = CHost::GetCurrentHost())
        host->Error("%s", report.c_str());
    throw CallAborted{};
}

// A vector's store: a position is an index (for the reverse kinds the index after the element designated), good
// while the storage stays where it was.
template <typename E>
struct VectorStore {
    using Items = std::vector<E>;
    using Ref = E; // what scripts get for an element: a copy
    using ConstRef = E;
    using Arg = E;
    using Place = size_t;
    static constexpr char kKind[] = "vector";
    static constexpr bool kRandomAccess = true;
    static constexpr size_t kNodeBytes = sizeof(E);

    struct Mark {
        uintptr_t data;
        size_t capacity;
    };
    static Mark Before(const Items& items) { return Mark{reinterpret_cast<uintptr_t>(items.data()), items.capacity()}; }
    // Whether a change moved the storage: positions made before it are stale.
    static bool Unsettled(const Mark& before, const Items& items, bool /*mayRemove*/)
    {
        return reinterpret_cast<uintptr_t>(items.data()) != before.data || items.capacity() != before.capacity;
    }
    template <bool Reverse>
    static Place PlaceOf(Items& items, typename Items::iterator element)
    {
        if (!Reverse)
            return static_cast<size_t>(element - items.begin());
        return element == items.end() ? 0 : static_cast<size_t>(element - items.begin()) + 1;
    }
    template <bool Reverse>
    static typename Items::iterator Locate(Items& items, Place index, bool settled)
    {
        if (!settled)
            RefuseSequenceUse("iterator: its %s's storage moved since the iterator was made", kKind);
        if (index > items.size())
            RefuseSequenceUse("iterator: the position lies outside its %s", kKind);
        if (Reverse)
            return index == 0 ? items.end() : items.begin() + static_cast<std::ptrdiff_t>(index - 1);
        return items.begin() + static_cast<std::ptrdiff_t>(index);
    }
};

// A list's store, of elements derived from the engine's live base: a position is the element it designates (null
// for the end, and for the front end of the reverse kinds), named by address and serial, so a removed element is
// refused and never followed. Its place in the list is kept while nothing may have left the list since.
template <typename E>
struct ListStore {
    using Items = std::list<E>;
    using Ref = E&; // scripts get the element itself: a write through it changes the list
    using ConstRef = const E&;
    using Arg = const E&;
    struct Place {
        const E* at = nullptr;
        kx::misc::LiveSerial serial = 0;
        typename Items::iterator where;
    };
    static constexpr char kKind[] = "list";
    static constexpr bool kRandomAccess = false;
    // An element and its node's two links.
    static constexpr size_t kNodeBytes = sizeof(E) + 2 * sizeof(void*);

    struct Mark {};
    static Mark Before(const Items&) { return {}; }
    static bool Unsettled(const Mark&, const Items&, bool mayRemove) { return mayRemove; }
    template <bool Reverse>
    static Place PlaceOf(Items& items, typename Items::iterator element)
    {
        if (element == items.end())
            return Place{nullptr, 0, element};
        return Place{&*element, kx::misc::LiveSerialOf(&*element), element};
    }
    template <bool Reverse>
    static typename Items::iterator Locate(Items& items, const Place& p, bool settled)
    {
        if (!p.at)
            return items.end();
        if (kx::misc::LiveSerialOf(p.at) != p.serial)
            RefuseSequenceUse("iterator: its element was removed from its %s", kKind);
        if (settled)
            return p.where;
        const auto it = std::find_if(items.begin(), items.end(), [&](const E& e) { return &e == p.at; });
        if (it == items.end())
            RefuseSequenceUse("iterator: its element is no longer in its %s", kKind);
        return it;
    }
};

template <typename S>
class CheckedSequence {
public:
    using Store = S;
    using Items = typename S::Items;

    CheckedSequence() = default;
    CheckedSequence(const CheckedSequence& other) : m_items(other.m_items) {}
    CheckedSequence& operator=(const CheckedSequence& other)
    {
        Items copy(other.m_items);
        Change([&](Items& items) { items.swap(copy); });
        return *this;
    }
    ~CheckedSequence() { m_control->owner = nullptr; }

    const Items& Elements() const { return m_items; }
    // The elements as iterators and element references reach them; changes of the sequence go through Change.
    Items& Stored() const { return const_cast<Items&>(m_items); }
    const std::shared_ptr<SequenceControl>& Control() const { return m_control; }

    // Every change that may remove elements goes through here, one that only adds through Grow: the store tells
    // which of them leave the positions made before it unsettled.
    template <typename F>
    void Change(F&& change)
    {
        Apply(change, true);
    }
    template <typename F>
    void Grow(F&& change)
    {
        Apply(change, false);
    }
    void Swap(CheckedSequence& other)
    {
        m_items.swap(other.m_items);
        m_control.swap(other.m_control);
        m_control->owner = this;
        other.m_control->owner = &other;
    }
    static size_t MaxSize() { return ScriptContainerLimit(S::kNodeBytes); }
    static void CheckGrowth(size_t size, size_t added)
    {
        if (added > MaxSize() || size > MaxSize() - added)
            RefuseSequenceUse("%s<T> too long", S::kKind);
    }

private:
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
// The old address is only compared as a number; gcc 12 takes that for a use of the freed storage.
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
    template <typename F>
    void Apply(F& change, bool mayRemove)
    {
        const auto before = S::Before(m_items);
        change(m_items);
        if (S::Unsettled(before, m_items, mayRemove))
            ++m_control->generation;
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    Items m_items;
    std::shared_ptr<SequenceControl> m_control = std::make_shared<SequenceControl>(SequenceControl{this, 0});
};

template <typename E>
using CheckedVector = CheckedSequence<VectorStore<E>>;
template <typename E>
using CheckedList = CheckedSequence<ListStore<E>>;

// A position in a CheckedSequence. Whatever the store keeps, the position is worked with as the container
// iterator of the element it designates: end() for the end of the forward kinds and for the front end (rend) of
// the reverse kinds, whose order runs from the last element to the first.
template <typename S, bool Const, bool Reverse>
struct CheckedPosition {
    using Seq = CheckedSequence<S>;
    using Items = typename S::Items;
    using Iter = typename Items::iterator;

    std::shared_ptr<SequenceControl> control;
    typename S::Place place{};
    uint64_t generation = 0;

    static constexpr bool kConst = Const;
    static constexpr bool kReverse = Reverse;

    static CheckedPosition At(const Seq& seq, Iter element)
    {
        return CheckedPosition{seq.Control(), S::template PlaceOf<Reverse>(seq.Stored(), element),
                               seq.Control()->generation};
    }
    static CheckedPosition First(const Seq& seq)
    {
        Items& items = seq.Stored();
        if (!Reverse || items.empty())
            return At(seq, items.begin());
        return At(seq, std::prev(items.end()));
    }
    static CheckedPosition Last(const Seq& seq) { return At(seq, seq.Stored().end()); }

    Seq& Owner() const
    {
        if (!control || !control->owner)
            RefuseSequenceUse("iterator: its %s is gone", S::kKind);
        return *static_cast<Seq*>(control->owner);
    }
    // The one check of a position: its container lives and the position still stands where it was made.
    Iter Where() const
    {
        Seq& owner = Owner();
        return S::template Locate<Reverse>(owner.Stored(), place, generation == control->generation);
    }
    Iter Element() const
    {
        const Iter it = Where();
        if (it == Owner().Stored().end())
            RefuseSequenceUse("iterator: no element at the end of the %s", S::kKind);
        return it;
    }
    // One step in the order of the kind, unchecked.
    static Iter Next(Items& items, Iter it)
    {
        if (!Reverse)
            return std::next(it);
        return it == items.begin() ? items.end() : std::prev(it);
    }
    CheckedPosition Moved(int64_t step) const
    {
        Iter it = Where();
        Seq& owner = Owner();
        Items& items = owner.Stored();
        if constexpr (S::kRandomAccess) {
            const auto size = static_cast<int64_t>(items.size());
            const int64_t target = Ordinal(items, it) + step;
            if (target < 0 || target > size)
                RefuseSequenceUse("iterator: the move leaves the %s", S::kKind);
            return At(owner, Reverse ? (target == size ? items.end() : items.begin() + (size - 1 - target))
                                     : items.begin() + target);
        } else {
            for (; step > 0; --step) {
                if (it == items.end())
                    RefuseSequenceUse("iterator: the move leaves the %s", S::kKind);
                it = Next(items, it);
            }
            const Iter first = !Reverse || items.empty() ? items.begin() : std::prev(items.end());
            for (; step < 0; ++step) {
                if (it == first)
                    RefuseSequenceUse("iterator: the move leaves the %s", S::kKind);
                it = Reverse ? (it == items.end() ? items.begin() : std::next(it)) : std::prev(it);
            }
            return At(owner, it);
        }
    }
    // Both positions checked and of one container.
    Iter Beside(const CheckedPosition& other) const
    {
        const Iter it = Where();
        other.Where();
        if (control != other.control)
            RefuseSequenceUse("iterator: the iterators belong to different %ss", S::kKind);
        return it;
    }
    bool Same(const CheckedPosition& other) const { return Beside(other) == other.Where(); }
    // Distance from the start in the direction of the kind (for comparisons).
    int64_t Order(const CheckedPosition& other) const
    {
        static_assert(S::kRandomAccess);
        Items& items = Owner().Stored();
        return Ordinal(items, Beside(other)) - Ordinal(items, other.Where());
    }
    // How many elements [first, last) holds; refused unless last is first or follows it.
    static size_t Span(const CheckedPosition& first, const CheckedPosition& last)
    {
        Iter it = first.Beside(last);
        const Iter stop = last.Where();
        Items& items = first.Owner().Stored();
        if constexpr (S::kRandomAccess) {
            const int64_t count = Ordinal(items, stop) - Ordinal(items, it);
            if (count < 0)
                RefuseSequenceUse("iterator: the range ends before it starts", S::kKind);
            return static_cast<size_t>(count);
        } else {
            size_t count = 0;
            for (; it != stop; it = Next(items, it), ++count)
                if (it == items.end())
                    RefuseSequenceUse("iterator: the range ends before it starts", S::kKind);
            return count;
        }
    }
    // Copies of the elements of [first, last) in the order of the kind, in one walk.
    static Items Range(const CheckedPosition& first, const CheckedPosition& last)
    {
        Iter it = first.Beside(last);
        const Iter stop = last.Where();
        Items& items = first.Owner().Stored();
        Items copies;
        if constexpr (S::kRandomAccess)
            copies.reserve(Span(first, last));
        for (; it != stop; it = Next(items, it)) {
            if (it == items.end())
                RefuseSequenceUse("iterator: the range ends before it starts", S::kKind);
            copies.push_back(*it);
        }
        return copies;
    }

private:
    static int64_t Ordinal(Items& items, Iter it)
    {
        const auto size = static_cast<int64_t>(items.size());
        if (!Reverse)
            return it - items.begin();
        return it == items.end() ? size : size - 1 - (it - items.begin());
    }
};

template <typename S, typename P>
ClassDeclaration<P> DeclarePositionClass(const char* name)
{
    ClassDeclaration<P> cls(name);
    cls.Operator(
           OpEq, +[](const P& a, const P& b) -> bool { return a.Same(b); })
        .Function(
            "inc", +[](P& p) { p = p.Moved(1); })
        .Function(
            "dec", +[](P& p) { p = p.Moved(-1); });
    if constexpr (S::kRandomAccess) {
        cls.Operator(
               7, +[](const P& a, const P& b) -> bool { return a.Order(b) < 0; })
            .Operator(
                8, +[](const P& a, const P& b) -> bool { return a.Order(b) <= 0; })
            .Operator(
                0, +[](const P& p, int step) -> P { return p.Moved(step); })
            .Operator(
                1, +[](const P& p, int step) -> P { return p.Moved(-int64_t(step)); });
    }
    if constexpr (P::kConst) {
        cls.Property(
            "value", +[](P& p) -> typename S::ConstRef { return *p.Element(); });
    } else {
        cls.template Property<typename S::Ref, typename S::Arg>(
            "value", +[](P& p) -> typename S::Ref { return *p.Element(); },
            +[](P& p, typename S::Arg value) { *p.Element() = value; });
    }
    return cls;
}

// The container class and, in the table of the same name, its iterator classes.
template <typename S>
struct CheckedSequenceRows {
    using V = CheckedSequence<S>;
    using Items = typename S::Items;
    using Arg = typename S::Arg;
    using It = CheckedPosition<S, false, false>;
    using CIt = CheckedPosition<S, true, false>;
    using RIt = CheckedPosition<S, false, true>;
    using CRIt = CheckedPosition<S, true, true>;

    static V* MakeCount(unsigned n)
    {
        V::CheckGrowth(0, n); // before anything is made: a refusal leaves nothing behind
        auto* v = new V;
        v->Grow([&](Items& items) { items.resize(n); });
        return v;
    }
    static V* MakeFilled(unsigned n, Arg e)
    {
        V::CheckGrowth(0, n);
        auto* v = new V;
        v->Grow([&](Items& items) { items.assign(n, e); });
        return v;
    }
    // Contents are built apart and swapped in, so a refusal or a failure leaves the container as it was.
    static void Replace(V& v, Items fresh)
    {
        v.Change([&](Items& items) { items.swap(fresh); });
    }
    static typename Items::iterator Mine(V& v, const It& where)
    {
        if (where.control != v.Control())
            RefuseSequenceUse("iterator: the position belongs to another %s", S::kKind);
        return where.Where();
    }
    static void Insert(V& v, typename Items::iterator at, Items fresh)
    {
        V::CheckGrowth(v.Elements().size(), fresh.size());
        v.Grow([&](Items& items) {
            if constexpr (S::kRandomAccess)
                items.insert(at, fresh.begin(), fresh.end());
            else
                items.splice(at, fresh);
        });
    }
    template <typename P>
    static void InsertRange(V& v, const It& where, const P& first, const P& last)
    {
        const auto at = Mine(v, where);
        Insert(v, at, P::Range(first, last)); // a range of the container itself is copied first
    }
    template <typename P>
    static void AssignRange(V& v, const P& first, const P& last)
    {
        Replace(v, P::Range(first, last));
    }
    static void AssignFill(V& v, unsigned n, Arg e)
    {
        V::CheckGrowth(0, n);
        Replace(v, Items(n, e));
    }
    static typename S::ConstRef At(const V& v, unsigned index)
    {
        if (index >= v.Elements().size())
            RefuseSequenceUse("invalid %s<T> subscript", S::kKind);
        return v.Elements()[index];
    }
    static const V& NotEmpty(const V& v, bool front)
    {
        if (v.Elements().empty())
            RefuseSequenceUse(front ? "front: the %s is empty" : "back: the %s is empty", S::kKind);
        return v;
    }
    static typename S::Ref Front(V& v) { return NotEmpty(v, true).Stored().front(); }
    static typename S::ConstRef ConstFront(const V& v) { return NotEmpty(v, true).Elements().front(); }
    static typename S::Ref Back(V& v) { return NotEmpty(v, false).Stored().back(); }
    static typename S::ConstRef ConstBack(const V& v) { return NotEmpty(v, false).Elements().back(); }
    static It Erase(V& v, const It& pos)
    {
        const auto at = Mine(v, pos);
        pos.Element();
        typename Items::iterator next;
        v.Change([&](Items& items) { next = items.erase(at); });
        return It::At(v, next);
    }
    static It EraseRange(V& v, const It& first, const It& last)
    {
        const auto from = Mine(v, first);
        const auto to = Mine(v, last);
        It::Span(first, last);
        typename Items::iterator next;
        v.Change([&](Items& items) { next = items.erase(from, to); });
        return It::At(v, next);
    }
    static void InsertCount(V& v, const It& where, unsigned n, Arg e)
    {
        const auto at = Mine(v, where);
        V::CheckGrowth(v.Elements().size(), n);
        v.Grow([&](Items& items) { items.insert(at, n, e); });
    }
    static It InsertOne(V& v, const It& where, Arg e)
    {
        const auto at = Mine(v, where);
        V::CheckGrowth(v.Elements().size(), 1);
        typename Items::iterator made;
        v.Grow([&](Items& items) { made = items.insert(at, e); });
        return It::At(v, made);
    }
    static void PopBack(V& v)
    {
        // A vector's pop_back does nothing when it is empty, as scripts have always had it; a list's is refused.
        if constexpr (S::kRandomAccess) {
            if (v.Elements().empty())
                return;
        }
        NotEmpty(v, false);
        v.Change([](Items& items) { items.pop_back(); });
    }
    static void PushBack(V& v, Arg e)
    {
        V::CheckGrowth(v.Elements().size(), 1);
        v.Grow([&](Items& items) { items.push_back(e); });
    }
    static void ResizeFill(V& v, unsigned n, Arg e)
    {
        V::CheckGrowth(0, n);
        v.Change([&](Items& items) { items.resize(n, e); });
    }

    template <typename P>
    static void DeclareRangeRows(ClassDeclaration<V>& cls)
    {
        cls.Function("insert", &InsertRange<P>).Function("assign", &AssignRange<P>);
    }

    // An end of the sequence as a writable position, and as a read-only one for a read-only sequence.
    template <typename P, typename CP, bool First>
    static void DeclareEnd(ClassDeclaration<V>& cls, const char* name)
    {
        cls.Function(
               name, +[](V& v) { return First ? P::First(v) : P::Last(v); })
            .Function(
                name, +[](const V& v) { return First ? CP::First(v) : CP::Last(v); });
    }

    // more, when given, adds the members this container's elements call for.
    static void Declare(NamespaceDeclaration& parent, const char* name, void (*more)(ClassDeclaration<V>&) = nullptr)
    {
        NamespaceDeclaration* positions = CHost::CreateNamespaceDeclaration(name);
        positions->AddClass(DeclarePositionClass<S, It>("iterator"))
            .AddClass(DeclarePositionClass<S, CIt>("const_iterator"))
            .AddClass(DeclarePositionClass<S, RIt>("reverse_iterator"))
            .AddClass(DeclarePositionClass<S, CRIt>("const_reverse_iterator"));

        ClassDeclaration<V> cls(name);
        cls.template Ctor<>()
            .template Ctor<const V&>(nullptr, true)
            .template Factory<&MakeCount>()
            .template Factory<&MakeFilled>()
            .Function(
                "clear", +[](V& v) { v.Change([](Items& items) { items.clear(); }); })
            .Function(
                "empty", +[](const V& v) { return v.Elements().empty(); })
            .Function(
                "size", +[](const V& v) { return double(v.Elements().size()); })
            .Function(
                "max_size", +[](const V&) { return double(V::MaxSize()); })
            .Function(
                "swap", +[](V& v, V& other) { v.Swap(other); })
            .Function("erase", &Erase)
            .Function("erase", &EraseRange)
            .Function("insert", &InsertCount)
            .Function("insert", &InsertOne)
            .Function("assign", &AssignFill)
            .Function("front", &Front)
            .Function("front", &ConstFront)
            .Function("back", &Back)
            .Function("back", &ConstBack)
            .Function("pop_back", &PopBack)
            .Function("push_back", &PushBack)
            .Function("resize", &ResizeFill);
        DeclareEnd<It, CIt, true>(cls, "begin");
        DeclareEnd<It, CIt, false>(cls, "_end");
        DeclareEnd<RIt, CRIt, true>(cls, "rbegin");
        DeclareEnd<RIt, CRIt, false>(cls, "rend");
        DeclareRangeRows<It>(cls);
        DeclareRangeRows<CIt>(cls);
        DeclareRangeRows<RIt>(cls);
        DeclareRangeRows<CRIt>(cls);
        if constexpr (S::kRandomAccess) {
            cls.Function(
                   "at", +[](const V& v, unsigned index) { return At(v, index); })
                .Function(
                    "capacity", +[](const V& v) { return double(v.Elements().capacity()); })
                .Function(
                    "reserve", +[](V& v, unsigned n) {
                        V::CheckGrowth(0, n);
                        v.Grow([&](Items& items) { items.reserve(n); });
                    });
        } else {
            cls.Function(
                   "push_front",
                   +[](V& v, Arg e) {
                       V::CheckGrowth(v.Elements().size(), 1);
                       v.Grow([&](Items& items) { items.push_front(e); });
                   })
                .Function(
                    "pop_front",
                    +[](V& v) {
                        NotEmpty(v, true);
                        v.Change([](Items& items) { items.pop_front(); });
                    })
                .Function(
                    "resize",
                    +[](V& v, unsigned n) {
                        V::CheckGrowth(0, n);
                        v.Change([&](Items& items) { items.resize(n); });
                    })
                // Positions stay on their elements, which keep their places in the list.
                .Function(
                    "reverse", +[](V& v) { v.Grow([](Items& items) { items.reverse(); }); });
        }
        if (more)
            more(cls);
        // The container's class table and the namespace of its iterators are one table.
        parent.AddClass(cls);
        parent.AddNamespace(positions);
    }
};

template <typename E>
using CheckedVectorRows = CheckedSequenceRows<VectorStore<E>>;
template <typename E>
using CheckedListRows = CheckedSequenceRows<ListStore<E>>;

} // namespace kxbind::i
