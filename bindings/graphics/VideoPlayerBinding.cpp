// kx.graphics.CVideoPlayer: a video played through the video kit, drawn by the script each frame.

#include "bindings/graphics/GraphicsBinder.h"
#include "core/time/GroupTimer.h"
#include "graphics/Renderer.h"
#include "graphics/video/VideoPlayer.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CRenderer;
using graphics::CVideoPlayer;
bool Load(CVideoPlayer& v, const char* path) { return v.LoadFromFile(kxbind::i::TextView(path)); }
bool LoadWithAlpha(CVideoPlayer& v, const char* path, const char* alpha)
{
    return v.LoadFromFile(kxbind::i::TextView(path), kxbind::i::TextView(alpha));
}
bool LoadPacked(CVideoPlayer& v, const char* path) { return v.LoadFromFileAlpha(kxbind::i::TextView(path)); }
// Drawing with no renderer draws nothing.
using PlayerPixel = kxbind::i::PixelRange<float>;

void DrawAt(const CVideoPlayer& v, CRenderer* r, PlayerPixel x, PlayerPixel y)
{
    if (r)
        const_cast<CVideoPlayer&>(v).Draw(*r, x, y);
}
void DrawIn(const CVideoPlayer& v, CRenderer* r, PlayerPixel x, PlayerPixel y, PlayerPixel w, PlayerPixel h)
{
    if (r)
        const_cast<CVideoPlayer&>(v).Draw(*r, x, y, w, h);
}
} // namespace

void DeclareVideoPlayer(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CVideoPlayer> player("CVideoPlayer");
    // The player runs on a timer of its own in the given group (nil or none: the root group); it does not own the
    // group. The form without an argument is kept for the scripts written before the group could be given.
    player.Ctor<core::CGroupTimer*>()
        .Ctor<>()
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
    scope.AddClass(player);
}

} // namespace kx::bindings
