#include "script/bind/ClassArgs.h"

#include "core/text/TextConversion.h"
#include "script/bind/GenericClass.h"
#include "script/bind/Host.h"
#include "script/bind/Overloads.h"
#include "script/bind/ReportText.h"
#include "script/bind/Trampoline.h"

#include <cstdio>
#include <string>

namespace kxbind::i {

void FailCall(const char* text)
{
    CHost* host = CHost::GetCurrentHost();
    if (!host)
        throw LuaError(text); // raised by the guard of the running call
    host->Error("%s", text);
    // A host that shows its reports returns here: the call yields nothing.
    throw CallAborted{};
}

void RefuseIntegerArgument(lua_State* L, int index, lua_Number n, const char* type)
{
    char number[32];
    if (n != n)
        std::snprintf(number, sizeof number, "nan"); // the sign printf gives a NaN says nothing to a script
    else
        std::snprintf(number, sizeof number, LUA_NUMBER_FMT, n);
    // The name the script called the function by, as Lua's own argument errors give it (none for an operator).
    lua_Debug ar;
    const bool named = lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name;
    const std::string text = (named ? std::string(ar.name) + ": " : std::string()) + "argument " +
                             std::to_string(index) + " (" + type + ") cannot take the number " + number + ".\n" +
                             CalledFromLine(L);
    FailCall(text.c_str());
}

uint32_t MatchBoolParam(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return 1;
    case LUA_TNUMBER:
        return 2;
    default:
        return kNoMatch;
    }
}

uint32_t MatchNarrowTextParam(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNIL ? 1 : kNoMatch;
}

uint32_t MatchWideTextParam(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNIL ? 2 : kNoMatch;
}

uint32_t MatchClassParam(lua_State* L, int index, bool allowConstruction, TypeKey key, bool constParam,
                         bool pointerParam)
{
    if (ObjectHeader* h = ToObjectHeader(L, index)) {
        if (!h->isConst || constParam) {
            if (h->cls->GetTypeKey() == key)
                return 1;
            CHost& host = CHost::ForState(L);
            if (h->cls->IsKindOf(host, key)) {
                if (!pointerParam && h->object && !h->cls->UpCastTo(host, key, h->object))
                    return kNoMatch;
                return 2;
            }
        }
    }
    if (!allowConstruction)
        return kNoMatch;
    CHost& host = CHost::ForState(L);
    GenericClass* cls = host.FindGenericClass(key);
    if (!cls) {
        host.Error("ParameterMatcherForClasses::MatchParam: panic - can't find generic class for '%s'.",
                   key.Name().c_str());
        return kNoMatch;
    }
    return cls->CanConstructFrom(host, L, index) ? 3 : kNoMatch;
}

uint32_t MatchPointerParam(lua_State* L, int index, bool allowConstruction, TypeKey key, bool constParam)
{
    return lua_type(L, index) == LUA_TNIL ? 2 : MatchClassParam(L, index, allowConstruction, key, constParam, true);
}

bool ExtractBool(lua_State* L, int index)
{
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
        return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
        return ExtractInteger(L, index) != 0;
    default:
        return false;
    }
}

const char* ExtractNarrowText(lua_State* L, int index)
{
    return lua_type(L, index) == LUA_TSTRING ? lua_tostring(L, index) : nullptr;
}

const char16_t* ExtractWideText(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TSTRING)
        return nullptr;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    // One of the rotating conversion buffers: valid for the next seven conversions.
    bool cut = false;
    const char16_t* wide = kx::misc::ToWideTemp(std::string_view(text, length), &cut);
    if (cut)
        ReportCutText(L, TextCut::Parameter, CountCharacters(std::string_view(text, length)));
    return wide;
}

void* ExtractClassParam(lua_State* L, int index, TypeKey key, bool constParam, void (*deleter)(void*),
                        bool pointerParam)
{
    CHost& host = CHost::ForState(L);
    const uint32_t score = MatchClassParam(L, index, true, key, constParam, pointerParam);
    if (score >= kNoMatch) {
        host.Error("PM::ExtractParam: panic - KxBind internal error: trying to extract an unconvertable parameter!");
        throw CallAborted{};
    }
    if (score == 3) {
        GenericClass* cls = host.FindGenericClass(key);
        if (!cls) {
            host.Error("PM::ExtractParam: panic - can't find generic class for '%s'.", key.Name().c_str());
            throw CallAborted{};
        }
        void* made = cls->ConstructObjectFrom(host, L, index);
        if (!made)
            throw CallAborted{};
        host.AddTemporaryRaw(made, deleter);
        return made;
    }
    ObjectHeader* h = ToObjectHeader(L, index);
    if (!h) {
        host.Error("PM::ExtractParam: panic - CPP object is not a userdata!\n");
        throw CallAborted{};
    }
    if (!h->cls->CheckAlive(host, *h)) {
        if (pointerParam)
            return nullptr;
        throw CallAborted{};
    }
    void* converted = h->cls->UpCastTo(host, key, h->object);
    if (!converted && h->object && !pointerParam)
        throw CallAborted{};
    return converted;
}

int PushObjectPointer(lua_State* L, CHost& host, void* object, TypeKey key, bool isConst)
{
    if (!object) {
        lua_pushnil(L);
        return 1;
    }
    GenericClass* cls = host.FindGenericClass(key);
    if (!cls) {
        host.Error("CreateCustomLuaVariable<ByPtr> can't find GenericClass for %s!\n", key.Name().c_str());
        // nil in its place: the values after it keep theirs.
        lua_pushnil(L);
        return 1;
    }
    ObjectHeader* h = cls->CreateObjectUserdata(L);
    *h = cls->MakeHeader(object, 0, static_cast<uint8_t>(isConst ? 1 : 0));
    return 1;
}

GenericClass* FindClassForCopy(CHost& host, TypeKey key)
{
    GenericClass* cls = host.FindGenericClass(key);
    if (!cls)
        host.Error("CreateCustomLuaVariable<ByVal> can't find GenericClass for %s!\n", key.Name().c_str());
    return cls;
}

int PushOwnedCopy(lua_State* L, GenericClass* cls, void* copy, bool isConst)
{
    ObjectHeader* h = cls->CreateObjectUserdata(L);
    h->object = copy;
    h->serial = cls->SerialOf(copy);
    h->isConst = isConst ? 1 : 0;
    return 1;
}

void PushWideText(lua_State* L, const char16_t* text)
{
    if (!text) {
        lua_pushnil(L);
        return;
    }
    bool cut = false;
    const char* narrow = kx::misc::ToAnsiTemp(std::u16string_view(text), &cut);
    if (cut)
        ReportCutText(L, TextCut::Result, CountCharacters(std::u16string_view(text)));
    lua_pushstring(L, narrow);
}

SmallString ClassParameterTypeName(CHost& host, TypeKey key, const char* prefix, const char* suffix)
{
    GenericClass* cls = host.FindGenericClass(key);
    std::string text = prefix;
    text += cls ? std::string(cls->GetFullName().View()) : std::string("unknown type");
    text += suffix;
    return SmallString(std::string_view(text));
}

int CollectObject(lua_State* L, void (*deleter)(void*), TypeKey key)
{
    ObjectHeader* h = ToObjectHeader(L, 1);
    // A class's collection function reached with another class's value (called by hand, or put by a script as the
    // __gc of the value's metatable, which it may write) would delete it as the wrong type. A value whose own __gc is
    // still its class's is left as it is, for that one to finalise; a value whose metatable took another class's
    // never reaches its own class's, and is finalised here as what its header says it is, or its object would never
    // be given up.
    if (h && !(h->cls->GetTypeKey() == key)) {
        const bool disguised = !h->cls->IsOwnFinaliserOf(L, 1);
        if (disguised)
            h->cls->GiveUp(L, *h);
        CHost& host = CHost::ForState(L);
        GenericClass* cls = host.FindGenericClass(key);
        host.Error("%s.__gc: the value is a %s: %s", cls ? std::string(cls->GetFullName().View()).c_str() : "a class's",
                   std::string(h->cls->GetFullName().View()).c_str(), disguised ? "finalised as one" : "left alone");
        return 0;
    }
    // The value lets go at once; the object may still be under a bound call (the finaliser called by hand from a
    // handler that call runs), and goes when nothing can be.
    if (h && h->owned && h->object) {
        void* object = h->object;
        h->object = nullptr;
        ReleaseOwned(L, deleter, object);
    }
    return 0;
}

} // namespace kxbind::i
