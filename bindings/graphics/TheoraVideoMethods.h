#pragma once
// The script methods both Theora players share, declared once for either class.

#include "graphics/Renderer.h"
#include "graphics/texture/Texture.h"
#include "graphics/video/TheoraVideo.h"
#include "script/bind/Bind.h"

namespace kx::bindings::theora {

inline bool AttachSound(graphics::CTheoraVideo& v, const char* id) { return v.AttachSound(kxbind::i::TextView(id)); }
// Drawing with no renderer draws nothing.
using VideoPixel = kxbind::i::PixelRange<float>;

inline void DrawAt(graphics::CTheoraVideo& v, graphics::CRenderer* r, VideoPixel x, VideoPixel y)
{
    if (r)
        v.Draw(*r, x, y);
}
inline void DrawIn(graphics::CTheoraVideo& v, graphics::CRenderer* r, VideoPixel x, VideoPixel y, VideoPixel w,
                   VideoPixel h)
{
    if (r)
        v.Draw(*r, x, y, w, h);
}

// The frame texture as a writable reference: it lives as long as the player.
inline graphics::CTexture& GetTexture(graphics::CTheoraVideo& v) { return *v.GetTexture(); }

template <typename T>
void AddSharedMethods(kxbind::i::ClassDeclaration<T>& video)
{
    video.Method("Release", &T::Release)
        .Function("AttachSound", &AttachSound)
        .Function("GetTexture", &GetTexture)
        .Function("Draw", &DrawAt)
        .Function("Draw", &DrawIn)
        .Method("Update", &T::Update)
        .Method("GetTime", &T::GetTime)
        .Method("GetDuration", &T::GetDuration)
        .Method("Pause", &T::Pause)
        .Method("Resume", &T::Resume)
        .Method("MoveToTime", &T::MoveToTime)
        .Method("GetWidth", &T::GetWidth)
        .Method("GetHeight", &T::GetHeight)
        .Method("CycleAfterEnd", &T::CycleAfterEnd);
}

} // namespace kx::bindings::theora
