#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/TheoraVideoMethods.h"
#include "graphics/video/TranslucentVideo.h"

namespace kx::bindings {

namespace {
bool LoadFromFile(graphics::CTranslucentVideo& v, const char* colour, const char* alpha)
{
    return v.LoadFromFile(colour, alpha);
}
} // namespace

kxbind::i::GenericClass* DeclareTranslucentVideo()
{
    kxbind::i::ClassDeclaration<graphics::CTranslucentVideo> video("CTranslucentVideo");
    video.Ctor<>().Function("LoadFromFile", &LoadFromFile);
    theora::AddSharedMethods(video);
    return video;
}

} // namespace kx::bindings
