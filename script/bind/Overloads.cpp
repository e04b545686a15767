/*
 * Resolves overloaded calls from Lua and runs the chosen one. A dispatcher has each overload score
 * the arguments on the stack, Select keeps those that share the lowest score, and a single
 * survivor is called inside a TemporariesScope; with none or several, the same candidate list
 * becomes the error report. Policies run around the engine call and change the owned flags of
 * object headers. Scoring has to come before the call, because calling may remove a stack slot and
 * change those flags. Method calls first check the value's class and liveness, and afterwards tie
 * a returned reference to the object it came from.
 */
#include "script/bind/Overloads.h"
#include "script/bind/ParamTraits.h"

#include "script/bind/GenericClass.h"
#include "script/bind/Host.h"
#include "script/bind/ReportText.h"
#include "script/bind/Trampoline.h"

#include <cstdio>
#include <string>

namespace kxbind::i {

namespace {
// This also sizes Candidates::items, so no limit passed to Select may exceed it.
constexpr size_t kMethodCandidates = 49;
constexpr size_t kFunctionCandidates = 19;
constexpr size_t kSignatureLimit = 511;
constexpr size_t kArgumentLineLimit = 511;
// With 49 candidates of at most 511 characters and a newline each, the list reaches 25088
// characters at most, below this cap. For functions, 19 * 512 = 9728 can pass 4095, so there the
// list may be cut short.
constexpr size_t kMethodReportLimit = 65535;
constexpr size_t kFunctionReportLimit = 4095;

void AppendCapped(std::string& text, std::string_view piece, size_t limit)
{
    // The size test comes first because limit - text.size() is unsigned and would wrap to a huge
    // length once the text had outgrown the limit. With a limit of 4095 and 4090 characters
    // present, a piece of 10 adds its first 5.
    if (text.size() < limit)
        text.append(piece.substr(0, limit - text.size()));
}

// The candidates of one call, kept without touching the heap.
template <typename Item>
struct Candidates {
    // Entries from count on are uninitialised; read only below count.
    Item* items[kMethodCandidates];
    size_t count = 0;
    size_t size() const { return count; }
    Item* const* begin() const { return items; }
    Item* const* end() const { return items + count; }
    Item* operator[](size_t i) const { return items[i]; }
};

// Picks the single best overload; otherwise collects the candidates for the report.
template <typename Item, typename ScoreFn>
uint32_t Select(Item* const* items, size_t count, size_t limit, ScoreFn score, Candidates<Item>& candidates)
{
    // Starting at kNoMatch makes failures collect too: an overload that scores exactly kNoMatch
    // ties with best and is listed, so a call that nothing fits reports what was tried. The first
    // real match is lower and restarts the list. Scores of kNoMatch, 4, 2, 2 end with best 2 and
    // the last two overloads, an ambiguity.
    uint32_t best = kNoMatch;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t s = score(items[i]);
        if (s < best) {
            best = s;
            candidates.items[0] = items[i];
            candidates.count = 1;
        } else if (s == best && candidates.count < limit) {
            // Past the limit further ties are dropped from the list, but the count stays above
            // one, so the call is still seen as ambiguous.
            candidates.items[candidates.count++] = items[i];
        }
    }
    return best;
}
} // namespace

// The score is 1 and not 0 because GenericMethod::Score multiplies it: doubling 0 would leave a
// const and a non-const overload without parameters tied.
uint32_t MatchNoArguments(lua_State* L, int first, int minimum, bool) { return lua_gettop(L) < first ? 1 : kNoMatch; }

SmallString GetEmptySignature(CHost&) { return SmallString(); }

SmallString JoinParameterNames(CHost& host, const ParameterNameFn* names, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        // The separator goes before each name but the first, so a count of 0 gives an empty text.
        if (i > 0)
            text += ", ";
        text += names[i](host).View();
    }
    return SmallString(std::string_view(text));
}

void GenericMethodPolicy::Before(CHost& host, lua_State* L, ObjectHeader* h, bool isConst, int first)
{
    // A policy may stand in its own list, as AdoptPolicy does so that IsEmpty is false for it;
    // calling it again from here would recurse without end.
    for (GenericMethodPolicy* p : m_list)
        if (p != this)
            p->Before(host, L, h, isConst, first);
}

int GenericMethodPolicy::After(CHost& host, lua_State* L, ObjectHeader* h, bool isConst, int results)
{
    // Each policy receives the result count the one before it returned, so the order of the list
    // matters.
    for (GenericMethodPolicy* p : m_list)
        if (p != this)
            results = p->After(host, L, h, isConst, results);
    return results;
}

// A counted object is never handed over: Lua keeps its count and the engine takes one of its own.
void AdoptPolicy::Before(CHost&, lua_State* L, ObjectHeader* h, bool, int first)
{
    // Turns the policy's 1-based argument number into a stack index. Argument 2 of a plain call
    // (first 1) is at index 2; argument 1 of a conversion of the value at index 3 is at 3 + 1 - 1
    // = 3.
    const int index = first + m_index - 1;
    if (m_index == 0) {
        // Free functions and constructors pass a null header, so index 0 has no effect on them.
        if (h && !h->cls->IsCounted())
            h->owned = 0;
    } else if (m_index > 0 && lua_gettop(L) >= index) {
        // An argument the script left out fails the lua_gettop test above, and one that is no
        // bound object gives a null header; both are passed over.
        if (ObjectHeader* arg = ToObjectHeader(L, index); arg && !arg->cls->IsHolder() && !arg->cls->IsCounted())
            arg->owned = 0;
    }
}

int AdoptPolicy::After(CHost&, lua_State* L, ObjectHeader*, bool, int results)
{
    // The returned object is looked for on top of the stack, so this must run before anything else
    // is pushed.
    if (m_index == -1 && results == 1)
        if (ObjectHeader* returned = ToObjectHeader(L, -1))
            returned->cls->TakeOwnership(*returned);
    return results;
}

// An empty policy is stored as null, so Call and SetDirectBody need only test the pointer to know
// whether a policy applies.
GenericMethod::GenericMethod(const char* name, bool isConst, MatcherFn matcher, SignatureFn signature,
                             GenericMethodPolicy* policy, bool selfFirst)
    : m_const(isConst), m_selfFirst(selfFirst), m_name(name), m_matcher(matcher), m_signature(signature),
      m_policy(policy && !policy->IsEmpty() ? policy : nullptr)
{
}

GenericMethod::~GenericMethod()
{
    // Runs the destructor in place and frees no memory for the policy object itself. Two methods
    // must not share a policy, or it would be destroyed twice.
    if (m_policy)
        m_policy->~GenericMethodPolicy();
}

uint32_t GenericMethod::Score(lua_State* L, const ObjectHeader* h) const
{
    // A read-only value never reaches a non-const method, however well the arguments fit.
    if (h->isConst && !m_const)
        return kNoMatch;
    // On a writable value a const method costs double, so of two overloads with equal parameters
    // the non-const one wins: a matcher score of 3 stays 3 for it and becomes 6 for the const one.
    // On a read-only value only const methods are left, and no factor is needed.
    const uint32_t factor = !h->isConst && m_const ? 2 : 1;
    int first = 1;
    if (m_selfFirst) {
        ObjectHeader* self = ToObjectHeader(L, 1);
        // The first argument has to be the very object the method is called on; the addresses are
        // compared, not the headers, since two values may refer to one object.
        if (!self || self->object != h->object)
            return kNoMatch;
        first = 2;
    }
    const uint32_t s = m_matcher(L, first, 0, true);
    // Anything at or above kNoMatch becomes exactly kNoMatch, because Select lists failed
    // overloads by equality.
    return s >= kNoMatch ? kNoMatch : s * factor;
}

int GenericMethod::Call(CHost& host, lua_State* L, ObjectHeader* h)
{
    // Drops the repeated object that Score skipped with first = 2, so that the arguments start at
    // index 1, where the policy counts from by default.
    if (m_selfFirst)
        lua_remove(L, 1);
    if (m_policy)
        m_policy->Before(host, L, h, m_const);
    int results = PerformCall(host, L, h);
    // Runs with the results still on the stack and may change how many of them Lua is given.
    if (m_policy)
        results = m_policy->After(host, L, h, m_const, results);
    return results;
}

SmallString GenericMethod::GetSignatureText(CHost& host) const
{
    std::string text =
        std::string(m_name) + "(" + std::string(m_signature(host).View()) + ")" + (m_const ? " const" : "");
    if (text.size() > kSignatureLimit)
        text.resize(kSignatureLimit);
    return SmallString(std::string_view(text));
}

GenericFunction::GenericFunction(const char* name, MatcherFn matcher, SignatureFn signature,
                                 GenericMethodPolicy* policy)
    : DeclaratedClass(name, name), m_matcher(matcher), m_signature(signature),
      m_policy(policy && !policy->IsEmpty() ? policy : nullptr)
{
}

GenericFunction::~GenericFunction()
{
    if (m_policy)
        m_policy->~GenericMethodPolicy();
}

int GenericFunction::Call(CHost& host, lua_State* L)
{
    // There is no object to call on, hence the null header, which every policy used here has to
    // accept.
    if (m_policy)
        m_policy->Before(host, L, nullptr, false);
    int results = PerformCall(host, L);
    if (m_policy)
        results = m_policy->After(host, L, nullptr, false, results);
    return results;
}

SmallString GenericFunction::GetSignatureText(CHost& host) const
{
    std::string text = std::string(GetFullName().View()) + "(" + std::string(m_signature(host).View()) + ")";
    if (text.size() > kSignatureLimit)
        text.resize(kSignatureLimit);
    return SmallString(std::string_view(text));
}

ConstructorRecord::~ConstructorRecord()
{
    // As with a method's policy, only the destructor runs, and the record must be the policy's
    // only owner.
    if (policy)
        policy->~GenericMethodPolicy();
}

// A one-parameter constructor runs its policy here, because a conversion may call this directly
// with the argument at any index. Construct leaves the policy alone in that case, so it runs once
// either way.
void* ConstructorRecord::CreateObject(CHost& host, lua_State* L, int first)
{
    const bool around = policy && parameterCount == 1;
    if (around)
        policy->Before(host, L, nullptr, false, first);
    void* object = create(host, L, first);
    // No userdata has been pushed yet, so the result count is 0 and an AdoptPolicy for the
    // returned object does nothing.
    if (around)
        policy->After(host, L, nullptr, false, 0);
    return object;
}

int ConstructorRecord::Construct(CHost& host, lua_State* L)
{
    if (policy && parameterCount != 1)
        policy->Before(host, L, nullptr, false);
    GenericClass* cls = host.FindGenericClass(key);
    if (!cls) {
        host.Error("CustomClass::Constructor panic - can't find GenericClass!\n");
        return 0;
    }
    // The object is made before its userdata: if creation throws, no userdata without an object
    // has been pushed.
    void* object = CreateObject(host, L, 1);
    ObjectHeader* h = cls->CreateObjectUserdata(L);
    h->object = object;
    // The serial is taken now, while the object is known to be the one just made; later checks
    // compare against it to notice that the address has been given to another object.
    h->serial = cls->SerialOf(object);
    int results = 1;
    if (policy && parameterCount != 1)
        results = policy->After(host, L, nullptr, false, results);
    return results;
}

bool ConstructorRecord::CanConvertFrom(CHost&, lua_State* L, int index) const
{
    // The last matcher argument forbids construction, so one conversion cannot depend on a second.
    // The minimum count of 1 asks for a value to be present at index.
    return parameterCount == 1 && !isExplicit && matcher(L, index, 1, false) < kNoMatch;
}

SmallString ConstructorRecord::GetSignatureText(CHost& host) const
{
    GenericClass* cls = host.FindGenericClass(key);
    if (!cls) {
        host.Error("CustomClass::Constructor panic - can't find GenericClass!\n");
        return SmallString();
    }
    std::string text = std::string(cls->GetShortName().View()) + "(" + std::string(signature(host).View()) + ")";
    if (text.size() > kSignatureLimit)
        text.resize(kSignatureLimit);
    return SmallString(std::string_view(text));
}

std::string DescribeArguments(lua_State* L, int first)
{
    const int top = lua_gettop(L);
    if (top < first)
        return "None\n";
    std::string text;
    for (int i = first; i <= top; ++i) {
        std::string line = "* ";
        switch (lua_type(L, i)) {
        case LUA_TNIL:
            line += "lua type: nil";
            break;
        case LUA_TBOOLEAN:
            line += "boolean";
            break;
        case LUA_TLIGHTUSERDATA:
            line += "raw pointer";
            break;
        case LUA_TNUMBER:
            line += "number";
            break;
        case LUA_TSTRING:
            line += "string";
            break;
        case LUA_TTABLE:
            line += "table";
            break;
        // Full userdata, functions and threads end up here; only userdata the binding made has a
        // header to name its class from.
        default:
            if (ObjectHeader* h = ToObjectHeader(L, i)) {
                line += "custom class: ";
                if (h->isConst)
                    line += "const ";
                line += h->cls->GetFullName().View();
            } else {
                line += "unknown";
            }
        }
        if (line.size() > kArgumentLineLimit)
            line.resize(kArgumentLineLimit);
        text += line;
        text += "\n";
    }
    return text;
}

int MethodCallDispatcher(GenericClass* cls, CHost& host, lua_State* L, ObjectHeader* h, const char* name,
                         GenericMethod* const* overloads, size_t count)
{
    // When the only overload does not fit, control falls through and Select scores it again, which
    // puts it in the candidate list for the report.
    if (count == 1) {
        // The common case of a single overload needs no candidate list.
        if (overloads[0]->Score(L, h) < kNoMatch) {
            // Opened once the overload is chosen and closed after the call has returned, so
            // temporaries made for the arguments outlast the engine code that uses them.
            TemporariesScope scope(host);
            return overloads[0]->Call(host, L, h);
        }
    }
    Candidates<GenericMethod> candidates;
    const uint32_t best = Select(
        overloads, count, kMethodCandidates, [&](GenericMethod* m) { return m->Score(L, h); }, candidates);
    if (best < kNoMatch && candidates.size() == 1) {
        TemporariesScope scope(host);
        return candidates[0]->Call(host, L, h);
    }
    std::string lines;
    for (GenericMethod* m : candidates) {
        AppendCapped(lines, m->GetSignatureText(host).View(), kMethodReportLimit);
        AppendCapped(lines, "\n", kMethodReportLimit);
    }
    const std::string arguments = DescribeArguments(L, 1);
    host.Error("Can't match method to call '%s.%s%s', candidates are:\n%sParameters are:\n%sCaused by: %s.\n%s",
               cls->GetFullName().c_str(), name, h->isConst ? " const" : "", lines.c_str(), arguments.c_str(),
               best >= kNoMatch ? "no one can be used" : "ambiguity", CalledFromLine(L).c_str());
    return 0;
}

namespace {
// Asks about the whole run, since the dispatcher returns only a result count and not which
// overload ran.
bool AnyReturnsReference(GenericMethod* const* run, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (run[i]->ReturnsReference())
            return true;
    return false;
}
} // namespace

void* MethodSite::Convert(void* object) const
{
    // Applies the adapters from the value's class towards the site's class. With depth 0 the
    // object is returned unchanged, and a null from any step ends the walk, so no adapter is given
    // a null object.
    for (int i = 0; i < depth && object; ++i)
        object = path[i]->UpCast(object);
    return object;
}

int LuaMethodCallProxieFunction(lua_State* L)
{
    CHost& host = CHost::ForState(L);
    // The upvalues were set by the lookup and cannot be reached by scripts: the first is our object.
    const auto* binding = static_cast<const MethodBinding*>(lua_touserdata(L, lua_upvalueindex(2)));
    const MethodSite* site = binding ? binding->site : nullptr;
    ObjectHeader* real = binding ? binding->header : nullptr;
    // The count test also guarantees that run[0], whose name the reports below use, exists.
    if (!real || !site || !site->cls || site->count == 0) {
        host.Error("GenericClass::LuaMethodCallProxieFunction: panic - can't find GenericMethod %s!\n", "?");
        return 0;
    }
    // Every call checks the class its value's own header names: a site answers only for values of the class it
    // was found for, whatever a script did to metatables or method tables on the way.
    if (real->cls != site->origin) {
        host.Error("%s: a method of %s cannot be called on a %s.\n", site->run[0]->GetName(),
                   site->origin ? site->origin->GetFullName().c_str() : "another class",
                   real->cls->GetFullName().c_str());
        return 0;
    }
    // Has to come before Convert, whose adapters may read the object.
    if (!real->cls->CheckAlive(host, *real))
        return 0;
    // A method found through a base class runs on its own converted pointer; the flags stay the object's. The
    // object was checked above: the view needs no serial of its own unless a counted pointer was looked through.
    ObjectHeader view{site->Convert(real->object), site->cls, 0, real->isConst, 0, real->serial};
    if (site->resolve) {
        if (!view.object) {
            real->cls->ReportEmpty(host);
            return 0;
        }
        // The object found through the pointer has a serial of its own; the one copied from real
        // belongs to the value the script holds.
        view.serial = site->cls->SerialOf(view.object);
        if (site->cls->HasLiveness() && view.serial == 0) {
            site->cls->ReportDestroyed(host);
            return 0;
        }
        // The view stands in for real when a result inherits its owner below, so it needs the
        // owner links as well.
        view.ownerCls = real->ownerCls;
        view.ownerObject = real->ownerObject;
        view.ownerSerial = real->ownerSerial;
        view.ownerValue = real->ownerValue;
    }
    // When class and address agree the value's own header is passed, so that a policy clearing
    // owned changes the script's value and not a copy.
    ObjectHeader* h = (real->cls == site->cls && real->object == view.object) ? real : &view;
    const int results = MethodCallDispatcher(site->cls, host, L, h, site->run[0]->GetName(), site->run, site->count);
    // A method that returns the very userdata it was called on is left out, as it would otherwise
    // be anchored to itself. A result that Lua owns is not a reference into the object and gets no
    // link either.
    if (results == 1 && lua_touserdata(L, -1) != real && AnyReturnsReference(site->run, site->count))
        if (ObjectHeader* result = ToObjectHeader(L, -1); result && !result->owned) {
            // A reference handed out by an object may point into it: it is good as long as that object lives,
            // whoever owns it now or later.
            GenericClass::InheritOwner(*result, site->resolve ? view : *real);
            // An object Lua owns (or one that refers into such an object) stays as long as the reference.
            if (real->owned || HasObjectEnvironment(L, lua_upvalueindex(1)))
                AnchorTopToOwner(L, lua_upvalueindex(1));
        }
    return results;
}

int ConstructorCallDispatcher(lua_State* L)
{
    CHost& host = CHost::ForState(L);
    auto* cls = static_cast<GenericClass*>(lua_touserdata(L, lua_upvalueindex(1)));
    // With the table gone the arguments start at index 1, where Score, Construct and
    // DescribeArguments expect them.
    lua_remove(L, 1); // the class table
    const auto& ctors = cls->Constructors();
    if (ctors.empty()) {
        // Raised rather than reported: the script cannot go on with the object it meant to make, and its pcall
        // catches the text.
        throw LuaError(("GenericClass::ConstructorCallDispatcher: panic - can't find any constuctor for " +
                        std::string(cls->GetFullName().View()) + "!\n")
                           .c_str());
    }
    Candidates<ConstructorRecord> candidates;
    const uint32_t best = Select(
        ctors.data(), ctors.size(), kMethodCandidates, [&](ConstructorRecord* c) { return c->Score(L); }, candidates);
    if (best < kNoMatch && candidates.size() == 1) {
        TemporariesScope scope(host);
        return candidates[0]->Construct(host, L);
    }
    std::string lines;
    for (ConstructorRecord* c : candidates) {
        AppendCapped(lines, c->GetSignatureText(host).View(), kMethodReportLimit);
        AppendCapped(lines, "\n", kMethodReportLimit);
    }
    const std::string arguments = DescribeArguments(L, 1);
    const std::string where = ScriptLocation(L);
    // The temporary made by where + "." lives until the end of this whole statement, so its
    // c_str() stays valid during the call.
    host.Error("Can't match constructor to create %s, candidates are:\n%sParameters are:\n%sCaused by: %s.%s%s",
               cls->GetFullName().c_str(), lines.c_str(), arguments.c_str(),
               best >= kNoMatch ? "no one can be used" : "ambiguity", where.empty() ? "" : "\nCalled from ",
               where.empty() ? "" : (where + ".").c_str());
    return 0;
}

int LuaGlobalFunctionDispatcher(lua_State* L)
{
    CHost& host = CHost::ForState(L);
    const char* fullName = lua_tostring(L, lua_upvalueindex(1));
    // The upvalue holds only the name, so the overloads are looked up again at each call and no
    // pointer to the list is kept between calls.
    const std::vector<GenericFunction*>* overloads = host.FindFunctions(fullName ? fullName : "");
    if (!overloads || overloads->empty()) {
        host.Error("LuaGlobalFunctionDispatcher: panic - can't find GenericFunction %s!\n", fullName ? fullName : "");
        return 0;
    }
    Candidates<GenericFunction> candidates;
    const uint32_t best = Select(
        overloads->data(), overloads->size(), kFunctionCandidates, [&](GenericFunction* f) { return f->Score(L); },
        candidates);
    if (best < kNoMatch && candidates.size() == 1) {
        TemporariesScope scope(host);
        return candidates[0]->Call(host, L);
    }
    std::string lines;
    for (GenericFunction* f : candidates) {
        AppendCapped(lines, f->GetSignatureText(host).View(), kFunctionReportLimit);
        AppendCapped(lines, "\n", kFunctionReportLimit);
    }
    const std::string arguments = DescribeArguments(L, 1);
    host.Error("Can't match function to call %s, candidates are:\n%sParameters are:\n%sCaused by: %s.\n", fullName,
               lines.c_str(), arguments.c_str(), best >= kNoMatch ? "no one can be used" : "ambiguity");
    return 0;
}

} // namespace kxbind::i
