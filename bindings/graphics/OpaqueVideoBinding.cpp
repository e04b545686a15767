/*
 * Publishes COpaqueVideo to scripts, which create one empty and then load it from a path; the
 * remaining methods come from a shared helper.
 */
#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/TheoraVideoMethods.h"
#include "graphics/video/OpaqueVideo.h"

namespace kx::bindings {

namespace {
bool LoadFromFile(graphics::COpaqueVideo& v, const char* path) { return v.LoadFromFile(kxbind::i::TextView(path)); }
} // namespace

void DeclareOpaqueVideo(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<graphics::COpaqueVideo> video("COpaqueVideo");
    video.Ctor<>().Function("LoadFromFile", &LoadFromFile);
    // Adds the shared methods to this declaration before the scope receives it.
    theora::AddSharedMethods(video);
    scope.AddClass(video);
}

} // namespace kx::bindings
