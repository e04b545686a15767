/*
 * Declares std::basic_string to scripts, once for narrow and once for wide characters. Bind is the
 * entry: it collects the iterator classes, lets AddContainer, AddMembers and AddOperators fill the
 * class, and returns both under one namespace. Each method row is a lambda without captures,
 * turned into a plain function pointer, whose parameter types decide how the script's arguments
 * are matched and converted. Iterators are positions tied to a string and are checked against it
 * before they are used to change it.
 */
#pragma once
// The declarations shared by std.string and std.wstring, one row per overload. Included by the two
// translation units that instantiate it (StringBinding.cpp, WStringBinding.cpp) and nowhere else.

#include "bindings/std/StdBinder.h"
#include "bindings/std/StringIterator.h"
#include "core/text/TextConversion.h"

#include <algorithm>
#include <stdexcept>

namespace kx::bindings {

using kxbind::CHost;
using kxbind::i::ClassDeclaration;
using kxbind::i::FailCall;
using kxbind::i::GenericClass;
using kxbind::i::OpAdd;
using kxbind::i::OpConcat;
using kxbind::i::OpEq;
using kxbind::i::OpToString;
using kxbind::i::Text;

// All functions are static; the struct only ties the aliases to one character type. Chr and ChrRef
// carry the same value and differ in the signature name alone, as do the four iterator aliases in
// constness and direction.
template <class C>
struct StdStringRows {
    using S = std::basic_string<C>;
    using Tx = Text<C>;
    using Chr = Ch<C>;
    using ChrRef = Ch<C, true>;
    using It = StrIt<C, false, false>;
    using CIt = StrIt<C, true, false>;
    using RIt = StrIt<C, false, true>;
    using CRIt = StrIt<C, true, true>;

    // c_str and tostring: narrow text as it is, wide text converted; the whole string, as a Lua string holds zero
    // bytes too (a name kept with one, "a\0b", reads back as given, not as "a").
    static AnsiText CText(const S& s)
    {
        if constexpr (sizeof(C) == 1)
            return {s};
        else {
            // Wide text that holds a zero character takes the UTF-8 conversion of the whole string
            // instead of the code page one.
            if (s.find(C(0)) != S::npos)
                return {kx::misc::WideToUtf8Whole(s)};
            // An empty result from text that was not empty means the conversion gave nothing. The
            // character count is kept in emptied, so that pushing the result reports the loss
            // instead of passing it off as an empty string.
            AnsiText narrow{kx::misc::ToAnsi(s)};
            if (narrow.text.empty() && !s.empty() && s[0] != 0)
                narrow.emptied = kxbind::i::CountCharacters(std::u16string_view(s));
            return narrow;
        }
    }

    // The whole text: a Lua string's zero bytes are its own, and "a\0b" is not "a".
    static S* FromText(Tx t) { return new S(t.data, t.length); }
    static S* FromTextCount(Tx t, Pos n) { return new S(t.Prefix(n)); }
    static S* FromTail(const S& s, Pos off) { return new S(s, CheckedOffset(s, off)); }
    // The count is clipped to what is left: "hello" from 3 with count 10 gives "lo". Only the
    // offset can fail.
    static S* FromPart(const S& s, Pos off, Pos n) { return new S(s, CheckedOffset(s, off), n); }
    // FillCount runs before the allocation, so a count above 2^28 fails as a script error and not
    // as a huge request for memory.
    static S* FromFill(Pos n, Chr c) { return new S(FillCount(n), c.value); }
    // An offset equal to the size is allowed and gives an empty string: for "abc", 3 passes and 4
    // fails. The factories check here so that a bad offset is reported before the constructor
    // could throw.
    static size_t CheckedOffset(const S& s, size_t off)
    {
        if (off > s.size())
            FailCall(kInvalidPosition);
        return off;
    }

    // The characters first passes over on its way to last, copied (the range may lie in the receiver).
    template <class X>
    static S RangeChars(const X& first, const X& last)
    {
        // Both iterators must be valid and belong to the same string before their positions can be
        // compared or subtracted.
        first.Check();
        last.Check();
        CheckSameString(first, last);
        // A reverse iterator's position falls as it advances, so the order test is turned round
        // for it. Without this test the unsigned subtraction below would wrap to a huge length.
        if (X::kReverse ? first.pos < last.pos : first.pos > last.pos)
            FailCall(kRangeBackwards);
        // A reverse position lies just after the character it stands for. In "hello", first at 5
        // and last at 2 cover the three characters from 2, "llo", which reversed give "oll".
        if constexpr (X::kReverse) {
            S chars(first.Str(), last.pos, first.pos - last.pos);
            std::reverse(chars.begin(), chars.end());
            return chars;
        } else {
            return S(first.Str(), first.pos, last.pos - first.pos);
        }
    }

    // Both ends of a range share the iterator kind X, so this runs once per kind. The place to
    // insert at is a plain mutable iterator in each case.
    template <class X>
    static void AddRanges(GenericClass* cls)
    {
        DefineMethod<S>(
            cls, "append", +[](S& s, const X& a, const X& b) { s.append(RangeChars(a, b)); });
        DefineMethod<S>(
            cls, "assign", +[](S& s, const X& a, const X& b) { s.assign(RangeChars(a, b)); });
        DefineMethod<S>(
            cls, "insert", +[](S& s, const It& where, const X& a, const X& b) {
                where.CheckIn(s);
                s.insert(where.pos, RangeChars(a, b));
            });
    }

    // The container part: default and copy constructors, iterators, clear, empty, size, swap.
    static void AddContainer(ClassDeclaration<S>& cls)
    {
        GenericClass* c = cls.Get();
        cls.template Ctor<>().template Ctor<const S&>(nullptr, true);
        // The second template argument is true on the rows that return an iterator. Names such as
        // begin are declared twice: a mutable string gives the mutable iterator, a const one the
        // const iterator.
        DefineMethod<S, true>(
            c, "begin", +[](S& s) { return It::At(s, 0); });
        DefineMethod<S, true>(
            c, "begin", +[](const S& s) { return CIt::At(s, 0); });
        DefineMethod<S>(
            c, "clear", +[](S& s) { s.clear(); });
        DefineMethod<S>(
            c, "empty", +[](const S& s) { return s.empty(); });
        // The name has an underscore because "end" is a reserved word in Lua, and s:end() would
        // not parse.
        DefineMethod<S, true>(
            c, "_end", +[](S& s) { return It::At(s, s.size()); });
        DefineMethod<S, true>(
            c, "_end", +[](const S& s) { return CIt::At(s, s.size()); });
        DefineMethod<S, true>(
            c, "erase", +[](S& s, const It& it) {
                it.CheckIn(s);
                // At the end position the count is 0, so nothing is removed. Otherwise the
                // returned iterator keeps the position and stands on the next character: erasing
                // at 1 in "abc" leaves "ac" with the iterator on "c".
                s.erase(it.pos, it.pos < s.size() ? 1 : 0);
                return It::At(s, it.pos);
            });
        DefineMethod<S, true>(
            c, "erase", +[](S& s, const It& first, const It& last) {
                first.CheckIn(s);
                last.CheckIn(s);
                // A last before first removes everything from first on.
                s.erase(first.pos, last.pos < first.pos ? S::npos : last.pos - first.pos);
                return It::At(s, first.pos);
            });
        AddRanges<It>(c);
        AddRanges<CIt>(c);
        AddRanges<RIt>(c);
        AddRanges<CRIt>(c);
        // Reverse iteration starts at the size and ends at 0, the mirror of begin and _end, which
        // is the order RangeChars relies on.
        DefineMethod<S, true>(
            c, "rbegin", +[](S& s) { return RIt::At(s, s.size()); });
        DefineMethod<S, true>(
            c, "rbegin", +[](const S& s) { return CRIt::At(s, s.size()); });
        DefineMethod<S, true>(
            c, "rend", +[](S& s) { return RIt::At(s, 0); });
        DefineMethod<S, true>(
            c, "rend", +[](const S& s) { return CRIt::At(s, 0); });
        DefineMethod<S>(
            c, "size", +[](const S& s) { return Pos{s.size()}; });
        DefineMethod<S>(
            c, "swap", +[](S& s, S& other) { s.swap(other); });
    }

    // The search members share three shapes: (text, from), (text, from, count), (string, from).
    enum SearchKind { Find, FindFirstNotOf, FindFirstOf, FindLastNotOf, FindLastOf, RFind };
    // K picks the library call at compile time. The pointer and length form lets text and string
    // arguments share one path and counts zero characters in the view. A miss returns npos, which
    // scripts see as 4294967295. In "hello", Find for "l" from 0 gives 2, and RFind from npos
    // gives 3.
    template <int K>
    static Pos Search(const S& s, std::basic_string_view<C> what, size_t off)
    {
        if constexpr (K == Find)
            return {s.find(what.data(), off, what.size())};
        else if constexpr (K == FindFirstNotOf)
            return {s.find_first_not_of(what.data(), off, what.size())};
        else if constexpr (K == FindFirstOf)
            return {s.find_first_of(what.data(), off, what.size())};
        else if constexpr (K == FindLastNotOf)
            return {s.find_last_not_of(what.data(), off, what.size())};
        else if constexpr (K == FindLastOf)
            return {s.find_last_of(what.data(), off, what.size())};
        else
            return {s.rfind(what.data(), off, what.size())};
    }
    // A function pointer has no default arguments, so each shape is a row of its own and the start
    // position must be given.
    template <int K>
    static void AddSearch(GenericClass* c, const char* name)
    {
        DefineMethod<S>(
            c, name, +[](const S& s, Tx t, Pos off) { return Search<K>(s, t.CStr(), off); });
        DefineMethod<S>(
            c, name, +[](const S& s, Tx t, Pos off, Pos n) { return Search<K>(s, t.Prefix(n), off); });
        DefineMethod<S>(
            c, name, +[](const S& s, const S& str, Pos off) { return Search<K>(s, str, off); });
    }

    static void AddMembers(ClassDeclaration<S>& cls)
    {
        GenericClass* c = cls.Get();
        cls.template Factory<&FromText>()
            .template Factory<&FromTextCount>()
            .template Factory<&FromTail>()
            .template Factory<&FromPart>()
            .template Factory<&FromFill>();

        // The written return type S& matters: without it the lambda would return by value, and the
        // row would yield a copy instead of the receiver.
        DefineMethod<S>(
            c, "append", +[](S& s, Tx t) -> S& { return s.append(t.CStr()); });
        DefineMethod<S>(
            c, "append", +[](S& s, Tx t, Pos n) -> S& { return s.append(t.Prefix(n)); });
        // The offset and count apply to str, not to the receiver. An offset past the end of str
        // throws out_of_range; too large a count is clipped.
        DefineMethod<S>(
            c, "append", +[](S& s, const S& str, Pos off, Pos n) -> S& { return s.append(str, off, n); });
        DefineMethod<S>(
            c, "append", +[](S& s, const S& str) -> S& { return s.append(str); });
        DefineMethod<S>(
            c, "append", +[](S& s, Pos n, Chr ch) -> S& { return s.append(FillCount(n), ch.value); });
        DefineMethod<S>(
            c, "assign", +[](S& s, Tx t) -> S& { return s.assign(t.CStr()); });
        DefineMethod<S>(
            c, "assign", +[](S& s, Tx t, Pos n) -> S& { return s.assign(t.Prefix(n)); });
        DefineMethod<S>(
            c, "assign", +[](S& s, const S& str, Pos off, Pos n) -> S& { return s.assign(str, off, n); });
        DefineMethod<S>(
            c, "assign", +[](S& s, const S& str) -> S& { return s.assign(str); });
        DefineMethod<S>(
            c, "assign", +[](S& s, Pos n, Chr ch) -> S& { return s.assign(FillCount(n), ch.value); });
        // The character is returned by value, so scripts cannot write through it. An index equal
        // to the size throws out_of_range.
        DefineMethod<S>(
            c, "at", +[](S& s, Pos i) { return Chr{s.at(i)}; });
        DefineMethod<S>(
            c, "at", +[](const S& s, Pos i) { return Chr{s.at(i)}; });
        DefineMethod<S>(
            c, "c_str", +[](const S& s) { return CText(s); });
        DefineMethod<S>(
            c, "capacity", +[](const S& s) { return Pos{s.capacity()}; });
        // Only the sign of the result has a meaning: negative, zero or positive for less, equal or
        // greater.
        DefineMethod<S>(
            c, "compare", +[](const S& s, const S& str) { return s.compare(str); });
        DefineMethod<S>(
            c, "compare", +[](const S& s, Pos off, Pos n, const S& str) { return s.compare(off, n, str); });
        DefineMethod<S>(
            c, "compare", +[](const S& s, Tx t) { return s.compare(t.CStr()); });
        DefineMethod<S>(
            c, "compare", +[](const S& s, Pos off, Pos n, Tx t) {
                // This overload takes the text as a view, and the library declares it noexcept: a position past
                // the end would end the process instead of throwing.
                if (off > s.size())
                    throw std::out_of_range("compare");
                return s.compare(off, n, t.CStr());
            });
        // A count of npos removes everything from the offset on. An offset equal to the size
        // removes nothing, and one past it throws.
        DefineMethod<S>(
            c, "erase", +[](S& s, Pos off, Pos n) -> S& { return s.erase(off, n); });
        AddSearch<Find>(c, "find");
        AddSearch<FindFirstNotOf>(c, "find_first_not_of");
        AddSearch<FindFirstOf>(c, "find_first_of");
        AddSearch<FindLastNotOf>(c, "find_last_not_of");
        AddSearch<FindLastOf>(c, "find_last_of");
        DefineMethod<S>(
            c, "insert", +[](S& s, Pos off, Tx t) -> S& { return s.insert(off, t.CStr()); });
        DefineMethod<S>(
            c, "insert", +[](S& s, Pos off, Tx t, Pos n) -> S& { return s.insert(off, t.Prefix(n)); });
        DefineMethod<S>(
            c, "insert", +[](S& s, Pos off, const S& str) -> S& { return s.insert(off, str); });
        DefineMethod<S>(
            c, "insert",
            +[](S& s, Pos off, const S& str, Pos roff, Pos n) -> S& { return s.insert(off, str, roff, n); });
        DefineMethod<S>(
            c, "insert", +[](S& s, Pos off, Pos n, Chr ch) -> S& { return s.insert(off, FillCount(n), ch.value); });
        // The filling form returns nothing, unlike the single-character form below.
        DefineMethod<S>(
            c, "insert", +[](S& s, const It& where, Pos n, ChrRef ch) {
                where.CheckIn(s);
                s.insert(where.pos, FillCount(n), ch.value);
            });
        DefineMethod<S, true>(
            c, "insert", +[](S& s, const It& where, ChrRef ch) {
                where.CheckIn(s);
                // The new character takes the position of the iterator, so the one returned stands
                // on it: "b" at 1 in "ac" gives "abc" with the iterator on "b".
                s.insert(where.pos, 1, ch.value);
                return It::At(s, where.pos);
            });
        DefineMethod<S>(
            c, "length", +[](const S& s) { return Pos{s.length()}; });
        // 32-bit on the script side, and never read as "npos".
        DefineMethod<S>(
            c, "max_size", +[](const S& s) { return Pos{std::min<size_t>(s.max_size(), kScriptNpos - 1)}; });
        DefineMethod<S>(
            c, "push_back", +[](S& s, Chr ch) { s.push_back(ch.value); });
        DefineMethod<S>(
            c, "replace", +[](S& s, Pos off, Pos n, Tx t) -> S& { return s.replace(off, n, t.CStr()); });
        // Up to n characters from off give way to the new text, which may have another length:
        // "hello" with 1, 3 and "ipp" becomes "hippo".
        DefineMethod<S>(
            c, "replace", +[](S& s, Pos off, Pos n, const S& str) -> S& { return s.replace(off, n, str); });
        DefineMethod<S>(
            c, "replace", +[](S& s, Pos off, Pos n, Tx t, Pos tn) -> S& { return s.replace(off, n, t.Prefix(tn)); });
        DefineMethod<S>(
            c, "replace", +[](S& s, Pos off, Pos n, Pos count, Chr ch) -> S& {
                // Only count is limited, as it decides how much is written; n is clipped to the
                // characters present.
                return s.replace(off, n, FillCount(count), ch.value);
            });
        DefineMethod<S>(
            c, "reserve", +[](S& s, Pos n) { s.reserve(FillCount(n)); });
        // A smaller size cuts the end off and a larger one fills up with ch: "ab" resized to 4
        // with "x" is "abxx".
        DefineMethod<S>(
            c, "resize", +[](S& s, Pos n, Chr ch) { s.resize(FillCount(n), ch.value); });
        // A one-character argument also fits the text row that AddSearch adds below; both give the
        // same answer. In "banana", "a" from 4 is found at 3.
        DefineMethod<S>(
            c, "rfind", +[](const S& s, Chr ch, Pos off) { return Pos{s.rfind(ch.value, off)}; });
        AddSearch<RFind>(c, "rfind");
        DefineMethod<S>(
            c, "substr", +[](const S& s, Pos off, Pos n) { return s.substr(off, n); });
    }

    // Text may stand on either side of equality and concatenation, so each side has its own row.
    // Concatenation builds a new string in the order written and leaves both operands unchanged.
    // The npos constant equals what a failed search pushes, so scripts can compare the two.
    static void AddOperators(ClassDeclaration<S>& cls)
    {
        cls.Operator(
               OpToString, +[](const S& s) { return CText(s); })
            .Operator(
                OpAdd, +[](const S& a, const S& b) { return a + b; })
            .Operator(
                OpEq, +[](const S& a, const S& b) { return a.compare(b) == 0; })
            .Operator(
                OpEq, +[](const S& a, Tx b) { return a.compare(b.CStr()) == 0; })
            .Operator(
                OpEq, +[](Tx a, const S& b) { return b.compare(a.CStr()) == 0; })
            .Operator(
                OpConcat, +[](const S& a, const S& b) { return a + b; })
            .Operator(
                OpConcat, +[](const S& a, Tx b) { return a + S(b.CStr()); })
            .Operator(
                OpConcat, +[](Tx a, const S& b) { return S(a.CStr()) + b; })
            .Constant("npos", kScriptNpos);
    }

    // The iterators' namespace and the class are given the same name. The iterator function comes
    // in as a pointer because it differs between the narrow and the wide string, while the rest is
    // shared. The caller receives the finished namespace and adds it to its own.
    static NamespaceDeclaration* Bind(const char* name, void (*declareIterators)(NamespaceDeclaration&))
    {
        NamespaceDeclaration* iterators = CHost::CreateNamespaceDeclaration(name);
        declareIterators(*iterators);
        ClassDeclaration<S> cls(name);
        AddContainer(cls);
        AddMembers(cls);
        AddOperators(cls);
        NamespaceDeclaration* result = CHost::CreateNamespaceDeclaration("");
        result->AddClass(cls);
        result->AddNamespace(iterators);
        return result;
    }
};

} // namespace kx::bindings
