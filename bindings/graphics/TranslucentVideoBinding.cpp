/*
 * Declares the script class for a Theora video loaded from two files, one passed as colour and one
 * as alpha; its other methods are the ones AddSharedMethods gives both players.
 */
#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/TheoraVideoMethods.h"
#include "graphics/video/TranslucentVideo.h"

namespace kx::bindings {

namespace {
bool LoadFromFile(graphics::CTranslucentVideo& v, const char* colour, const char* alpha)
{
    return v.LoadFromFile(kxbind::i::TextView(colour), kxbind::i::TextView(alpha));
}
} // namespace

void DeclareTranslucentVideo(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<graphics::CTranslucentVideo> video("CTranslucentVideo");
    video.Ctor<>().Function("LoadFromFile", &LoadFromFile);
    theora::AddSharedMethods(video);
    scope.AddClass(video);
}

} // namespace kx::bindings
