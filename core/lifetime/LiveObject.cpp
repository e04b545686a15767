#include "core/lifetime/LiveObject.h"

#include "core/lifetime/LiveRegistry.h"

namespace kx::misc {

namespace {
// Never destroyed: objects with static storage still leave it during the exit.
CLiveRegistry& Registry()
{
    static auto* live = new CLiveRegistry();
    return *live;
}
} // namespace

CLiveObject::CLiveObject() { Registry().Add(this); }

CLiveObject::CLiveObject(const CLiveObject&) { Registry().Add(this); }

CLiveObject::~CLiveObject() { Registry().Remove(this); }

uint32_t CLiveObject::SerialAt(const CLiveObject* object) { return object ? Registry().Serial(object) : 0; }

size_t CLiveObject::LiveCount() { return Registry().Size(); }

} // namespace kx::misc
