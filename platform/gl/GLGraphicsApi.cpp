#include "platform/GraphicsApi.h"

namespace kx::platform {

// The OpenGL device is not part of this build yet: no api object, so device creation fails and is logged.
IGraphicsApi* CreateGraphicsApi(uint32_t) { return nullptr; }

} // namespace kx::platform
