#pragma once
// A script hands the engine an object through a parameter of a base class (a widget as an action's sender, a widget to
// act on); engine code that then uses it as a derived class tests the object's real class here first. A static_cast
// would read another class's bytes as the derived class's: a script's plain widget taken for an animation bar.

#include <type_traits>
#include <typeinfo>

namespace kxbind {

// Says that an object of class given was used where expected is needed: inside a bound call, a script error with the
// calling line (through the host's report, which the game logs and shows); outside one, a log line.
void ReportObjectClass(const char* use, const std::type_info& given, const std::type_info& expected);

// The object as a T, or null when it is none (its class is then reported, use naming the place). Each place that
// takes a script-given object down to a derived class goes through here.
template <class T, class From>
T* ScriptObjectAs(From* object, const char* use)
{
    static_assert(std::is_polymorphic_v<From>, "a class without a virtual function cannot tell its real class");
    if (!object)
        return nullptr;
    if (T* derived = dynamic_cast<T*>(object))
        return derived;
    ReportObjectClass(use, typeid(*object), typeid(T));
    return nullptr;
}

} // namespace kxbind
