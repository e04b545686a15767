#pragma once
// Declarations of the class shapes many bound types share: counted pointers, pairs, list iterators, insets.

#include "script/bind/ClassDeclaration.h"
#include "script/bind/Host.h"

#include <type_traits>
#include <utility>

namespace kxbind::i {

// The class of an intrusive pointer to T ("...PtrT"): usable wherever T is expected, built from a T, with "get" and
// "swap". T is counted: the pointer takes a count of its own and a script's value of T keeps its own, so nothing is
// handed over, not even a value that is only converted into a T (the id a window is made from), which no one would
// then free.
template <typename Ptr>
ClassDeclaration<Ptr> DeclarePointerClass(const char* name)
{
    using T = typename Ptr::element_type;
    ClassDeclaration<Ptr> cls(name);
    cls.Get()->SetHolder();
    cls.template UpCast<T>([](void* p) -> void* { return static_cast<Ptr*>(p)->get(); })
        .template Ctor<T*>()
        .Function(
            "get", +[](const Ptr& p) -> T* { return p.get(); })
        .Function(
            "swap", +[](Ptr& a, Ptr& b) { a.swap(b); });
    return cls;
}

// std::pair<A, B> with a default constructor and the members "first" and "second".
template <typename A, typename B>
ClassDeclaration<std::pair<A, B>> DeclarePairClass(const char* name)
{
    ClassDeclaration<std::pair<A, B>> cls(name);
    cls.template Ctor<>().Member("first", &std::pair<A, B>::first).Member("second", &std::pair<A, B>::second);
    return cls;
}

// Get at the end of the list is refused: the call yields nothing.
inline void RefuseAtEnd(bool atEnd)
{
    if (atEnd) {
        if (CHost* host = CHost::GetCurrentHost())
            host->Error("Get: the iterator is at the end of its list.\n");
        throw CallAborted{};
    }
}

// What "Get" gives: a reference into the list (const for a const iterator object), or a copy for iterators
// that hand out values of their own.
template <typename It, bool Const>
using IteratorResult = std::conditional_t<std::is_reference_v<decltype(std::declval<It&>().Get())> && Const,
                                          const std::remove_reference_t<decltype(std::declval<It&>().Get())>&,
                                          decltype(std::declval<It&>().Get())>;

template <typename Element, typename It>
Element IteratorElement(It& it)
{
    RefuseAtEnd(it.IsEnd());
    return it.Get();
}

// The iterator of a list (CGenericIterator): "Get" const and not, "Next", "IsEnd". Scripts get
// iterators from methods only, so there is no constructor.
template <typename It>
ClassDeclaration<It> DeclareIteratorClass(const It&, const char* name)
{
    using Constant = IteratorResult<const It, true>;
    using Element = IteratorResult<It, false>;
    ClassDeclaration<It> cls(name);
    cls.Function(
           "Get", +[](const It& it) -> Constant { return IteratorElement<Constant>(it); })
        .Function(
            "Get", +[](It& it) -> Element { return IteratorElement<Element>(it); })
        .Method("Next", &It::Next)
        .Method("IsEnd", &It::IsEnd);
    return cls;
}

// The iterator of a constant list (CConstGenericIterator): "Next", "Get" const, "IsEnd".
template <typename It>
ClassDeclaration<It> DeclareConstIteratorClass(const It&, const char* name)
{
    using Constant = IteratorResult<const It, true>;
    ClassDeclaration<It> cls(name);
    cls.Method("Next", &It::Next)
        .Function(
            "Get", +[](const It& it) -> Constant { return IteratorElement<Constant>(it); })
        .Method("IsEnd", &It::IsEnd);
    return cls;
}

// The four numbers come in the order left, top, right, bottom, whatever the order of the fields.
template <typename I>
I* MakeInsets(decltype(I::Left) left, decltype(I::Left) top, decltype(I::Left) right, decltype(I::Left) bottom)
{
    I* made = new I();
    made->Left = left;
    made->Top = top;
    made->Right = right;
    made->Bottom = bottom;
    return made;
}

// Insets (FloatInsets, IntInsets): all zero or from four numbers; members in the record's order.
template <typename I>
ClassDeclaration<I> DeclareInsetsClass(const char* name)
{
    ClassDeclaration<I> cls(name);
    cls.template Ctor<>()
        .template Factory<&MakeInsets<I>>()
        .Member("Left", &I::Left)
        .Member("Right", &I::Right)
        .Member("Top", &I::Top)
        .Member("Bottom", &I::Bottom);
    return cls;
}

} // namespace kxbind::i
