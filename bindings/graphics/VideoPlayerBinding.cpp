#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/Renderer.h"
#include "graphics/video/VideoPlayer.h"
#include "script/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CRenderer;
using graphics::CVideoPlayer;
bool Load(CVideoPlayer& v, const char* path) { return v.LoadFromFile(path); }
bool LoadWithAlpha(CVideoPlayer& v, const char* path, const char* alpha) { return v.LoadFromFile(path, alpha); }
bool LoadPacked(CVideoPlayer& v, const char* path) { return v.LoadFromFileAlpha(path); }
void DrawAt(CVideoPlayer& v, CRenderer& r, float x, float y) { v.Draw(r, x, y); }
void DrawIn(CVideoPlayer& v, CRenderer& r, float x, float y, float w, float h) { v.Draw(r, x, y, w, h); }
} // namespace

kxbind::i::GenericClass* DeclareVideoPlayer()
{
    kxbind::i::ClassDeclaration<CVideoPlayer> player("CVideoPlayer");
    player.Ctor<>()
        .Function("LoadFromFile", &Load)
        .Function("LoadFromFile", &LoadWithAlpha)
        .Function("LoadFromFileAlpha", &LoadPacked)
        .Method("Update", &CVideoPlayer::Update)
        .Function("Draw", &DrawAt)
        .Function("Draw", &DrawIn)
        .Method("GetWidth", &CVideoPlayer::GetWidth)
        .Method("GetHeight", &CVideoPlayer::GetHeight)
        .Method("GetTime", &CVideoPlayer::GetTime)
        .Method("GetDuration", &CVideoPlayer::GetDuration)
        .Method("IsTransparent", &CVideoPlayer::IsTransparent);
    return player;
}

} // namespace kx::bindings
