// kx.graphics.CRenderer.ResolutionsT: the list the renderer's GetAvailableResolutions fills, with the standard
// list's members ("_end" for end) and four iterator classes. Misuse (stepping past an end, reading at an end,
// positions of another list or of removed elements, front or pop of an empty list) is a script error.

#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/ResolutionList.h"
#include "script/Bind.h"

#include <algorithm>
#include <memory>

namespace kx::bindings {

namespace {
using graphics::Resolution;
using namespace resolutions;
using Items = ResolutionsT::Items;
using It = ResolutionIterator<false, false>;
using CIt = ResolutionIterator<true, false>;
using RIt = ResolutionIterator<false, true>;
using CRIt = ResolutionIterator<true, true>;

template <class X>
X Position(const ResolutionsT& list, Items::const_iterator it)
{
    X x;
    auto& items = const_cast<ResolutionsT&>(list);
    // An empty erase gives the place as a plain iterator and changes nothing.
    static_cast<ResolutionPosition&>(x) = At(items, items.items.erase(it, it));
    return x;
}
// The reverse position denoting the element before base.
template <class X>
X ReversePosition(const ResolutionsT& list, Items::const_iterator base)
{
    return Position<X>(list, base == list.items.begin() ? list.items.end() : std::prev(base));
}

ResolutionsT* MakeCount(unsigned n)
{
    const unsigned count = CheckedCount(n); // before anything is made: a refusal leaves nothing behind
    auto list = std::make_unique<ResolutionsT>();
    list->items.resize(count);
    return list.release();
}
ResolutionsT* MakeFill(unsigned n, const Resolution& r)
{
    const unsigned count = CheckedCount(n);
    auto list = std::make_unique<ResolutionsT>();
    list->items.assign(count, ListedResolution(r));
    return list.release();
}

// Contents are built apart and swapped in, so a failure leaves the list as it was.
void Replace(ResolutionsT& l, Items fresh) { l.Removing().swap(fresh); }
void AssignFill(ResolutionsT& l, unsigned n, const Resolution& r)
{
    Replace(l, Items(CheckedCount(n), ListedResolution(r)));
}
template <class X>
void AssignRange(ResolutionsT& l, const X& first, const X& last)
{
    const auto copies = Range(first, last, X::kReverse);
    Replace(l, Items(copies.begin(), copies.end()));
}
template <class E>
auto& Front(E& items)
{
    if (items.empty())
        Refuse("front of an empty list");
    return items.front();
}
template <class E>
auto& Back(E& items)
{
    if (items.empty())
        Refuse("back of an empty list");
    return items.back();
}
Resolution& FrontOf(ResolutionsT& l) { return Front(l.items); }
const Resolution& ConstFrontOf(const ResolutionsT& l) { return Front(l.items); }
Resolution& BackOf(ResolutionsT& l) { return Back(l.items); }
const Resolution& ConstBackOf(const ResolutionsT& l) { return Back(l.items); }
It Begin(ResolutionsT& l) { return Position<It>(l, l.items.begin()); }
CIt ConstBegin(const ResolutionsT& l) { return Position<CIt>(l, l.items.begin()); }
It End(ResolutionsT& l) { return Position<It>(l, l.items.end()); }
CIt ConstEnd(const ResolutionsT& l) { return Position<CIt>(l, l.items.end()); }
RIt RBegin(ResolutionsT& l) { return ReversePosition<RIt>(l, l.items.end()); }
CRIt ConstRBegin(const ResolutionsT& l) { return ReversePosition<CRIt>(l, l.items.end()); }
RIt REnd(ResolutionsT& l) { return Position<RIt>(l, l.items.end()); }
CRIt ConstREnd(const ResolutionsT& l) { return Position<CRIt>(l, l.items.end()); }
void Clear(ResolutionsT& l) { l.Removing().clear(); }
bool Empty(const ResolutionsT& l) { return l.items.empty(); }
unsigned Size(const ResolutionsT& l) { return static_cast<unsigned>(l.items.size()); }
unsigned MaxSize(const ResolutionsT&) { return ResolutionsT::MaxSize(); }
It Erase(ResolutionsT& l, const It& where)
{
    const auto it = In(l, where);
    if (it == l.items.end())
        Refuse("erase at the end position");
    return Position<It>(l, l.Removing().erase(it));
}
It EraseRange(ResolutionsT& l, const It& first, const It& last)
{
    const auto from = In(l, first);
    const auto to = In(l, last);
    Range(first, last, false); // refuses a reversed range before anything is removed
    return Position<It>(l, l.Removing().erase(from, to));
}
It Insert(ResolutionsT& l, const It& where, const Resolution& r)
{
    const auto it = In(l, where);
    CheckGrowth(l, 1);
    return Position<It>(l, l.items.insert(it, ListedResolution(r)));
}
void InsertFill(ResolutionsT& l, const It& where, unsigned n, const Resolution& r)
{
    const auto it = In(l, where);
    CheckGrowth(l, n);
    Items fresh(n, ListedResolution(r));
    l.items.splice(it, fresh);
}
template <class X>
void InsertRange(ResolutionsT& l, const It& where, const X& first, const X& last)
{
    const auto it = In(l, where);
    const auto copies = Range(first, last, X::kReverse);
    CheckGrowth(l, copies.size());
    Items fresh(copies.begin(), copies.end());
    l.items.splice(it, fresh);
}
// No two resolutions compare less: merging appends the other's elements in their order.
void Merge(ResolutionsT& l, ResolutionsT& other)
{
    if (&l == &other)
        return;
    CheckGrowth(l, other.items.size());
    l.items.splice(l.items.end(), other.Removing());
}
void PopBack(ResolutionsT& l)
{
    Back(l.items);
    l.Removing().pop_back();
}
void PopFront(ResolutionsT& l)
{
    Front(l.items);
    l.Removing().pop_front();
}
void PushBack(ResolutionsT& l, const Resolution& r)
{
    CheckGrowth(l, 1);
    l.items.emplace_back(r);
}
void PushFront(ResolutionsT& l, const Resolution& r)
{
    CheckGrowth(l, 1);
    l.items.emplace_front(r);
}
// No two resolutions compare equal: nothing is removed.
void Remove(ResolutionsT&, const Resolution&) {}
void Resize(ResolutionsT& l, unsigned n) { l.Removing().resize(CheckedCount(n)); }
void ResizeFill(ResolutionsT& l, unsigned n, Resolution r)
{
    l.Removing().resize(CheckedCount(n), ListedResolution(r));
}
void Reverse(ResolutionsT& l) { l.items.reverse(); }
void Swap(ResolutionsT& l, ResolutionsT& other) { l.Removing().swap(other.Removing()); }

template <class X>
void DeclareRangeRows(kxbind::i::ClassDeclaration<ResolutionsT>& list)
{
    list.Function("assign", &AssignRange<X>).Function("insert", &InsertRange<X>);
}

template <class X>
void Inc(X& x)
{
    Step(x, X::kReverse, true);
}
template <class X>
void Dec(X& x)
{
    Step(x, X::kReverse, false);
}
template <class X>
Resolution& Value(X& x)
{
    return Element(x);
}
template <class X>
const Resolution& ConstValue(X& x)
{
    return Element(x);
}
template <class X>
void SetValue(X& x, const Resolution& r)
{
    static_cast<Resolution&>(Element(x)) = r;
}
template <class X>
bool Equal(X& a, const X& b)
{
    return Same(a, b);
}

template <class X>
kxbind::i::GenericClass* DeclareIterator(const char* name)
{
    kxbind::i::ClassDeclaration<X> it(name);
    it.Function("inc", &Inc<X>).Function("dec", &Dec<X>);
    if constexpr (X::kConst)
        it.template Property<const Resolution&, const Resolution&>("value", &ConstValue<X>);
    else
        it.template Property<Resolution&, const Resolution&>("value", &Value<X>, &SetValue<X>);
    it.Operator(kxbind::i::OpEq, &Equal<X>);
    return it;
}
} // namespace

void DeclareResolutionList(kxbind::i::NamespaceDeclaration& scope)
{
    using kxbind::CHost;
    kxbind::i::ClassDeclaration<ResolutionsT> list("ResolutionsT");
    list.Ctor<>()
        .Factory<&MakeCount>()
        .Factory<&MakeFill>()
        .Ctor<const ResolutionsT&>(nullptr, true)
        .Function("assign", &AssignFill);
    DeclareRangeRows<It>(list);
    DeclareRangeRows<CIt>(list);
    DeclareRangeRows<RIt>(list);
    DeclareRangeRows<CRIt>(list);
    list.Function("back", &BackOf)
        .Function("back", &ConstBackOf)
        .Function("begin", &Begin)
        .Function("begin", &ConstBegin)
        .Function("clear", &Clear)
        .Function("empty", &Empty)
        .Function("_end", &End)
        .Function("_end", &ConstEnd)
        .Function("erase", &Erase)
        .Function("erase", &EraseRange)
        .Function("front", &FrontOf)
        .Function("front", &ConstFrontOf)
        .Function("insert", &Insert)
        .Function("insert", &InsertFill)
        .Function("max_size", &MaxSize)
        .Function("merge", &Merge)
        .Function("pop_back", &PopBack)
        .Function("pop_front", &PopFront)
        .Function("push_back", &PushBack)
        .Function("push_front", &PushFront)
        .Function("rbegin", &RBegin)
        .Function("rbegin", &ConstRBegin)
        .Function("remove", &Remove)
        .Function("rend", &REnd)
        .Function("rend", &ConstREnd)
        .Function("resize", &Resize)
        .Function("resize", &ResizeFill)
        .Function("reverse", &Reverse)
        .Function("size", &Size)
        .Function("swap", &Swap);

    kxbind::i::NamespaceDeclaration* iterators = CHost::CreateNamespaceDeclaration("ResolutionsT");
    iterators->AddClass(DeclareIterator<It>("iterator"))
        .AddClass(DeclareIterator<CIt>("const_iterator"))
        .AddClass(DeclareIterator<RIt>("reverse_iterator"))
        .AddClass(DeclareIterator<CRIt>("const_reverse_iterator"));
    kxbind::i::NamespaceDeclaration* renderer = CHost::CreateNamespaceDeclaration("CRenderer");
    renderer->AddClass(list).AddNamespace(iterators);
    scope.AddNamespace(renderer);
}

} // namespace kx::bindings
