#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/Renderer.h"
#include "graphics/video/TranslucentVideo.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CRenderer;
using graphics::CTranslucentVideo;
bool LoadFromFile(CTranslucentVideo& v, const char* colour, const char* alpha) { return v.LoadFromFile(colour, alpha); }
bool AttachSound(CTranslucentVideo& v, const char* id) { return v.AttachSound(id); }
void DrawAt(CTranslucentVideo& v, CRenderer& r, float x, float y) { v.Draw(r, x, y); }
void DrawIn(CTranslucentVideo& v, CRenderer& r, float x, float y, float w, float h) { v.Draw(r, x, y, w, h); }
} // namespace

kxbind::i::GenericClass* DeclareTranslucentVideo()
{
    kxbind::i::ClassDeclaration<CTranslucentVideo> video("CTranslucentVideo");
    video.Ctor<>()
        .Function("LoadFromFile", &LoadFromFile)
        .Method("Release", &CTranslucentVideo::Release)
        .Function("AttachSound", &AttachSound)
        .Function("Draw", &DrawAt)
        .Function("Draw", &DrawIn)
        .Method("Update", &CTranslucentVideo::Update)
        .Method("GetTime", &CTranslucentVideo::GetTime)
        .Method("GetDuration", &CTranslucentVideo::GetDuration)
        .Method("Pause", &CTranslucentVideo::Pause)
        .Method("Resume", &CTranslucentVideo::Resume)
        .Method("MoveToTime", &CTranslucentVideo::MoveToTime)
        .Method("GetWidth", &CTranslucentVideo::GetWidth)
        .Method("GetHeight", &CTranslucentVideo::GetHeight)
        .Method("CycleAfterEnd", &CTranslucentVideo::CycleAfterEnd);
    return video;
}

} // namespace kx::bindings
