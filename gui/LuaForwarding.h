#pragma once
// The one way a widget hands its input events to Lua handlers. Windows, Lua widgets and mini-game widgets
// derive through it and say only where an event's handler is (Owner::FindLuaHandler, null when there is none
// to call, and Owner::GetLuaHost) and what a handler's answer does to their own handling (Owner::Answer).
// A call goes through the binding core: an error or a result that is neither a boolean nor a number is
// reported once by the host and answers false, and the Lua stack is left as it was.

#include "gui/LuaHandlerCalls.h"
#include "gui/LuaHandlers.h"

#include <boost/intrusive_ptr.hpp>

#include <optional>
#include <type_traits>
#include <utility>

namespace kx::gui {

// What a bool handler's answer does to the inherited handling of its event.
enum class LuaAnswer {
    // Where a handler exists its answer is the event's result and the inherited handling is skipped (a script
    // reaches it through the class's own methods); without one the inherited handling runs.
    Replaces,
    // True takes the event; false, a failed call or no handler lets the inherited handling run.
    TrueTakes,
};

template <class Base, class Owner>
class TLuaForwarding : public Base {
public:
    using Base::Base;
    using IntVector = typename Base::IntVector;
    using MouseButtons = typename Base::MouseButtons;

    bool OnChar(uint16_t character, int keyboardState, uint32_t keyData, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventChar, [&] { return Base::OnChar(character, keyboardState, keyData, broadcast); },
            int(character), keyboardState, keyData, broadcast);
    }
    bool OnKeyDown(int key, int keyboardState, uint32_t keyData, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventKeyDown, [&] { return Base::OnKeyDown(key, keyboardState, keyData, broadcast); }, key,
            keyboardState, keyData, broadcast);
    }
    bool OnKeyUp(int key, int keyboardState, uint32_t keyData, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventKeyUp, [&] { return Base::OnKeyUp(key, keyboardState, keyData, broadcast); }, key,
            keyboardState, keyData, broadcast);
    }
    bool OnMouseMove(const IntVector& pos, int keyboardState, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventMouseMove, [&] { return Base::OnMouseMove(pos, keyboardState, broadcast); }, pos,
            keyboardState, broadcast);
    }
    bool OnMouseDown(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventMouseDown, [&] { return Base::OnMouseDown(pos, button, keyboardState, broadcast); }, pos,
            int(button), keyboardState, broadcast);
    }
    bool OnMouseUp(const IntVector& pos, MouseButtons button, int keyboardState, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventMouseUp, [&] { return Base::OnMouseUp(pos, button, keyboardState, broadcast); }, pos,
            int(button), keyboardState, broadcast);
    }
    bool OnDoubleClick(const IntVector& pos, int keyboardState, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventDoubleClick, [&] { return Base::OnDoubleClick(pos, keyboardState, broadcast); }, pos,
            keyboardState, broadcast);
    }
    bool OnMouseWheel(const IntVector& pos, int steps, int keyboardState, bool broadcast) override
    {
        return Forward(
            CLuaHandlers::EventMouseWheel, [&] { return Base::OnMouseWheel(pos, steps, keyboardState, broadcast); },
            pos, steps, keyboardState, broadcast);
    }

protected:
    using Forwarding = TLuaForwarding;

    // The event's handler called with the owner first, and its answer; none when there is no handler to call.
    template <class... A>
    std::optional<bool> Ask(CLuaHandlers::Event event, const A&... arguments)
    {
        return Call<bool>(event, &Self(), arguments...);
    }
    // A handler whose answer is not read; whether there was one to call.
    template <class... A>
    bool Tell(CLuaHandlers::Event event, const A&... arguments)
    {
        return Call<void>(event, &Self(), arguments...);
    }
    // Both with the owner read-only, for drawing: the handler can call only its const methods.
    template <class... A>
    std::optional<bool> AskConst(CLuaHandlers::Event event, const A&... arguments) const
    {
        return Mutable().template Call<bool>(event, &Self(), arguments...);
    }
    template <class... A>
    bool TellConst(CLuaHandlers::Event event, const A&... arguments) const
    {
        return Mutable().template Call<void>(event, &Self(), arguments...);
    }

private:
    Owner& Self() { return static_cast<Owner&>(*this); }
    const Owner& Self() const { return static_cast<const Owner&>(*this); }

    template <class Own, class... A>
    bool Forward(CLuaHandlers::Event event, Own own, const A&... arguments)
    {
        const std::optional<bool> answer = Ask(event, arguments...);
        if (answer && (*answer || Owner::Answer == LuaAnswer::Replaces))
            return *answer;
        return own();
    }

    // The handler lookup caches what it found, also on a draw.
    TLuaForwarding& Mutable() const { return const_cast<TLuaForwarding&>(*this); }

    // Held for the call when something holds it already: a handler may drop the last reference and the
    // inherited handling runs after it. An object nobody counts (a script's own) is not taken into a count,
    // which would free it at the end of the call under the script that owns it.
    template <class R, class Receiver, class... A>
    std::conditional_t<std::is_void_v<R>, bool, std::optional<bool>> Call(CLuaHandlers::Event event, Receiver* receiver,
                                                                          const A&... arguments)
    {
        Owner& owner = Self();
        const char* name = owner.FindLuaHandler(event);
        lua::CLua* host = name ? owner.GetLuaHost() : nullptr;
        if (!host)
            return {};
        boost::intrusive_ptr<Owner> keep;
        if (owner.GetRefCount() > 0)
            keep = &owner;
        if constexpr (std::is_void_v<R>) {
            luacall::CallVoid(*host, name, receiver, arguments...);
            return true;
        } else {
            return luacall::CallBool(*host, name, receiver, arguments...);
        }
    }
};

} // namespace kx::gui
