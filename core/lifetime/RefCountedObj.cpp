/*
 * Counts references to an object and deletes it when the last goes.
 */
#include "core/lifetime/RefCountedObj.h"

namespace kx::misc {

void intrusive_ptr_add_ref(CRefCountedObj* obj) { ++obj->m_refCount; }

void intrusive_ptr_release(CRefCountedObj* obj)
{
    if (--obj->m_refCount == 0)
        delete obj;
}

} // namespace kx::misc
