#pragma once
// The iterator objects of the standard strings. An iterator keeps its string, a position and the
// string's shape (buffer and length) at the time it was taken; every use checks that shape again, so an
// iterator whose string has changed since reports an error instead of touching memory it no longer
// designates. The iterator's Lua object keeps the string's Lua object alive.

#include "bindings/std/StdArgs.h"

#include <string>

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::FailCall;
using kxbind::i::GenericClass;
using kxbind::i::GenericMethod;
using kxbind::i::GetArgumentsSignature;
using kxbind::i::InvokeAndPush;
using kxbind::i::kRefersInto;
using kxbind::i::MatchArguments;
using kxbind::i::ObjectHeader;

inline constexpr char kStaleIterator[] = "iterator: its string has changed since the iterator was taken";
inline constexpr char kIteratorRange[] = "iterator: the position lies outside its string";
inline constexpr char kNoCharacter[] = "iterator: no character at this position";
inline constexpr char kForeignIterators[] = "iterator: the iterators belong to different strings";
inline constexpr char kNotThisString[] = "iterator: the iterator does not belong to this string";
inline constexpr char kRangeBackwards[] = "iterator: the first iterator of the range lies after the last";

struct IteratorCore {
    const void* owner = nullptr; // the string
    size_t pos = 0;              // forward kinds: the index; reverse kinds: the base (one past the character)
    const void* data = nullptr;  // the string's buffer and length when the iterator was taken
    size_t size = 0;
};

// Fails unless the iterator still matches its string's buffer and length.
void CheckIterator(const IteratorCore& it, const void* data, size_t size);
void CheckSameString(const IteratorCore& a, const IteratorCore& b);
// pos moved by delta, failing outside 0..size.
size_t MovedPosition(size_t pos, long long delta, size_t size);

// The result of a method call keeps the method's object alive (the closure's first upvalue).
void AnchorToReceiver(lua_State* L, const ObjectHeader* h, int results);
// The result of an operator keeps alive what the object at stack index from keeps alive.
void ShareAnchor(lua_State* L, int from, int results);

template <class C, bool Const, bool Reverse>
struct StrIt : IteratorCore {
    using String = std::basic_string<C>;
    static constexpr bool kConst = Const;
    static constexpr bool kReverse = Reverse;

    static StrIt At(const String& s, size_t pos)
    {
        StrIt it;
        it.owner = &s;
        it.pos = pos;
        it.data = s.data();
        it.size = s.size();
        return it;
    }
    String& Str() const { return *const_cast<String*>(static_cast<const String*>(owner)); }
    void Check() const { CheckIterator(*this, owner ? Str().data() : nullptr, owner ? Str().size() : 0); }
    void CheckIn(const String& s) const
    {
        Check();
        if (owner != &s)
            FailCall(kNotThisString);
    }
    // The index of the designated character.
    size_t Index() const
    {
        Check();
        if (Reverse ? pos == 0 : pos >= size)
            FailCall(kNoCharacter);
        return Reverse ? pos - 1 : pos;
    }
    // n steps in the iterator's own direction.
    StrIt Moved(long long n) const
    {
        Check();
        StrIt it = *this;
        it.pos = MovedPosition(pos, Reverse ? -n : n, size);
        return it;
    }
};

// A method of the string classes: a free function of the object. The standard library's position and
// length failures become script errors; with Anchor the result (an iterator) keeps the object alive.
template <typename S, bool ConstMethod, bool Anchor, typename R, typename Self, typename... A>
class StdMethod final : public GenericMethod {
public:
    using Fn = R (*)(Self, A...);
    StdMethod(const char* name, Fn fn)
        : GenericMethod(name, ConstMethod, &MatchArguments<A...>, &GetArgumentsSignature<A...>, nullptr), m_fn(fn)
    {
        SetReturnsReference(kRefersInto<R>);
    }
    int PerformCall(CHost& host, lua_State* L, ObjectHeader* h) override
    {
        S& self = *static_cast<S*>(h->object);
        int results = 0;
        try {
            results = InvokeAndPush<R, A...>(
                host, L, 1, [&](auto&&... a) -> R { return m_fn(self, std::forward<decltype(a)>(a)...); },
                std::index_sequence_for<A...>{});
        } catch (const std::logic_error& e) {
            FailStringOperation(e);
        }
        if constexpr (Anchor)
            AnchorToReceiver(L, h, results);
        return results;
    }

private:
    Fn m_fn;
};

template <typename S, bool Anchor = false, typename R, typename Self, typename... A>
void DefineMethod(GenericClass* cls, const char* name, R (*fn)(Self, A...))
{
    constexpr bool isConst = std::is_const_v<std::remove_reference_t<Self>>;
    cls->AddMethod(name, CHost::Make<StdMethod<S, isConst, Anchor, R, Self, A...>>(name, fn));
}

} // namespace kx::bindings
