#pragma once
// Base of every engine object that scripts (and holders) may keep while the engine frees it: the object is in
// the process-wide table of live objects from construction to destruction, under a serial of its own. A value
// that kept the serial it saw compares it before each use, so a freed object, or a newcomer at its address, is
// never taken for the one it kept. Not polymorphic and never virtually inherited: the table key of a derived
// object is found by a static_cast, without reading through a pointer that may be stale.
//
// Live objects are made, freed and checked on the main thread only (the first thread that makes one): the
// table takes no lock. Debug builds stop on a use from any other thread.

#include "core/lifetime/LiveTable.h"

#include <cstddef>
#include <type_traits>

namespace kx::misc {

class CLiveObject {
public:
    // The serial of the live object at that address, 0 when none lives there (null included).
    static LiveSerial SerialAt(const CLiveObject* object) { return g_liveObjects.Serial(object); }
    static bool IsLive(const CLiveObject* object) { return SerialAt(object) != 0; }
    // How many objects are alive, for tests that look for leaks.
    static size_t LiveCount() { return g_liveObjects.Size(); }

    // Public for aggregates that derive from it; never deleted through this base.
    CLiveObject() { g_liveObjects.Add(this); }
    // A copy is a new object with a serial of its own.
    CLiveObject(const CLiveObject&) { g_liveObjects.Add(this); }
    CLiveObject& operator=(const CLiveObject&) { return *this; }
    ~CLiveObject() { g_liveObjects.Remove(this); }
};

// Whether the live base of a T is found from the T's address by arithmetic alone: a virtual base is found through
// the object's own tables, which a stale address no longer holds.
template <typename T>
inline constexpr bool kFoundWithoutReading = requires(const CLiveObject* base)
{
    static_cast<const T*>(base);
};

// Serial of any object derived from CLiveObject, given by its address.
template <typename T>
LiveSerial LiveSerialOf(const T* object)
{
    static_assert(std::is_base_of_v<CLiveObject, T>, "not a live class");
    static_assert(kFoundWithoutReading<T>, "a live class never inherits CLiveObject virtually (nor twice)");
    return CLiveObject::SerialAt(object);
}

} // namespace kx::misc
