#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/Renderer.h"
#include "graphics/video/OpaqueVideo.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {
using graphics::COpaqueVideo;
using graphics::CRenderer;
bool LoadFromFile(COpaqueVideo& v, const char* path) { return v.LoadFromFile(path); }
bool AttachSound(COpaqueVideo& v, const char* id) { return v.AttachSound(id); }
void DrawAt(COpaqueVideo& v, CRenderer& r, float x, float y) { v.Draw(r, x, y); }
void DrawIn(COpaqueVideo& v, CRenderer& r, float x, float y, float w, float h) { v.Draw(r, x, y, w, h); }
} // namespace

kxbind::i::GenericClass* DeclareOpaqueVideo()
{
    kxbind::i::ClassDeclaration<COpaqueVideo> video("COpaqueVideo");
    video.Ctor<>()
        .Function("LoadFromFile", &LoadFromFile)
        .Method("Release", &COpaqueVideo::Release)
        .Function("AttachSound", &AttachSound)
        .Function("Draw", &DrawAt)
        .Function("Draw", &DrawIn)
        .Method("Update", &COpaqueVideo::Update)
        .Method("GetTime", &COpaqueVideo::GetTime)
        .Method("GetDuration", &COpaqueVideo::GetDuration)
        .Method("Pause", &COpaqueVideo::Pause)
        .Method("Resume", &COpaqueVideo::Resume)
        .Method("MoveToTime", &COpaqueVideo::MoveToTime)
        .Method("GetWidth", &COpaqueVideo::GetWidth)
        .Method("GetHeight", &COpaqueVideo::GetHeight)
        .Method("CycleAfterEnd", &COpaqueVideo::CycleAfterEnd);
    return video;
}

} // namespace kx::bindings
