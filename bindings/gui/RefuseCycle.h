#pragma once
// The policy of the calls that put a widget under another (AddWidget, AddChildWindow, DoModal): a child that
// already holds the parent would make the tree a cycle and every walk over it endless, so the call is refused
// with the binding's report. The check runs before the arguments are converted: converting a script's widget
// to a counted pointer hands it to the engine, and a refused call must leave it the script's.

#include "gui/BaseWindow.h"
#include "gui/TreeReach.h"
#include "gui/Widget.h"
#include "script/bind/Bind.h"

#include <string>
#include <type_traits>

namespace kx::bindings {

template <class Parent, class Child>
class RefuseCyclePolicy final : public kxbind::i::GenericMethodPolicy {
public:
    explicit RefuseCyclePolicy(const char* method) : m_method(method) { m_list.push_back(this); }
    void Before(kxbind::CHost&, lua_State* L, kxbind::i::ObjectHeader* h, bool, int first) override
    {
        using ChildArg = kxbind::i::Arg<const Child*>;
        if (!h || !h->object || lua_gettop(L) < first || ChildArg::Match(L, first, false) >= kxbind::i::kNoMatch)
            return; // the call itself reports what does not fit
        const Child* child = ChildArg::Extract(L, first);
        if (child && gui::IsInTree(*child, *static_cast<const Parent*>(h->object)))
            kxbind::i::FailCall((std::string(m_method) + ": a " + Noun() +
                                 " cannot hold itself or one of its "
                                 "ancestors.\n")
                                    .c_str());
    }

private:
    static const char* Noun() { return std::is_base_of_v<gui::CBaseWindow, Child> ? "window" : "widget"; }
    const char* m_method;
};

template <class Parent, class Child>
kxbind::i::GenericMethodPolicy* RefuseCycle(const char* method)
{
    return kxbind::CHost::Make<RefuseCyclePolicy<Parent, Child>>(method);
}

} // namespace kx::bindings
