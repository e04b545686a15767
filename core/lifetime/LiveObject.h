#pragma once
// Base of every engine object that scripts (and holders) may keep while the engine frees it: the object is in
// the process-wide registry of live objects from construction to destruction, under a serial of its own. A value
// that kept the serial it saw compares it before each use, so a freed object, or a newcomer at its address, is
// never taken for the one it kept. Not polymorphic and never virtually inherited: the registry key of a derived
// object is found by a static_cast, without reading through a pointer that may be stale.

#include <cstddef>
#include <cstdint>

namespace kx::misc {

class CLiveObject {
public:
    // The serial of the live object at that address, 0 when none lives there (null included).
    static uint32_t SerialAt(const CLiveObject* object);
    static bool IsLive(const CLiveObject* object) { return SerialAt(object) != 0; }
    // How many objects are alive, for tests that look for leaks.
    static size_t LiveCount();

    // Public for aggregates that derive from it; never deleted through this base.
    CLiveObject();
    // A copy is a new object with a serial of its own.
    CLiveObject(const CLiveObject&);
    CLiveObject& operator=(const CLiveObject&) { return *this; }
    ~CLiveObject();
};

// Serial of any object derived from CLiveObject, given by its address.
template <typename T>
uint32_t LiveSerial(const T* object)
{
    return CLiveObject::SerialAt(object);
}

} // namespace kx::misc
