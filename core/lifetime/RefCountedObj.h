#pragma once
// Base of objects whose lifetime is shared through boost::intrusive_ptr (widgets, effects, scene objects).
// The count is not atomic: every such pointer lives on the main thread. A counted object a script makes is held
// by its Lua value through one count; one the engine owns is reached by scripts as a live object, checked at use.

#include "core/lifetime/LiveObject.h"

#include <cstdint>

namespace kx::misc {

class CRefCountedObj : public CLiveObject {
public:
    CRefCountedObj() = default;
    // A copy is a new, unshared object.
    CRefCountedObj(const CRefCountedObj& other) : CLiveObject(other), m_refCount(0) {}
    CRefCountedObj& operator=(const CRefCountedObj&) { return *this; }
    virtual ~CRefCountedObj() = default;

    uint32_t GetRefCount() const { return m_refCount; }

    // Inline: a layout pass or a widget list takes and drops counts per child.
    friend void intrusive_ptr_add_ref(CRefCountedObj* obj) { ++obj->m_refCount; }
    friend void intrusive_ptr_release(CRefCountedObj* obj)
    {
        if (--obj->m_refCount == 0)
            delete obj;
    }

private:
    // 32 bits wide: a narrower count would wrap and free an object that is still held.
    uint32_t m_refCount = 0;
};

} // namespace kx::misc
