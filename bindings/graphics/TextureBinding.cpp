// kx.graphics.CTexture: a texture's frames, surface and CPU pixel copy. The buffer operations work on the pixels
// behind the texture, so a texture handed out read-only may still load, make and drop its buffer.

#include "bindings/graphics/GraphicsBinder.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CTexture;
CTexture& Writable(const CTexture& t) { return const_cast<CTexture&>(t); }
void CreateBuffer(const CTexture& t) { Writable(t).CreateBuffer(); }
void LoadBuffer(const CTexture& t) { Writable(t).LoadBuffer(); }
void DropBuffer(const CTexture& t) { Writable(t).DropBuffer(); }
// Frame 4294967295 (-1) is the texture's own rectangle; a point outside the frame or its surface reads 0.
unsigned Pixel(const CTexture& t, int x, int y, unsigned frame) { return t.Pixel(x, y, static_cast<int>(frame)); }
bool SurfaceIsBuffer(const CTexture& t) { return t.SurfaceIsBuffer(); }
int GetFrameByTime(const CTexture& t, int time) { return t.GetFrameByTime(time); }
short GetTimeByFrame(const CTexture& t, unsigned frame) { return t.GetTimeByFrame(static_cast<int>(frame)); }
// The texture's own rectangles, as read-only copies: writes to them would change nothing.
const graphics::UVRect GetSurfaceRect(const CTexture& t) { return t.GetSurfaceRect(); }
const graphics::UVRect GetFrameSurfaceRect(const CTexture& t, unsigned frame) { return t.GetFrameSurfaceRect(frame); }
} // namespace

void DeclareTexture(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CTexture> texture("CTexture");
    texture.Ctor<>()
        .Method("GetSurface", ConstOverload<>(&CTexture::GetSurface))
        .Method("GetSurface", Overload<>(&CTexture::GetSurface))
        .Function("GetSurfaceRect", &GetSurfaceRect)
        .Function("CreateBuffer", &CreateBuffer)
        .Function("LoadBuffer", &LoadBuffer)
        .Function("DropBuffer", &DropBuffer)
        .Function("Pixel", &Pixel)
        .Function("SurfaceIsBuffer", &SurfaceIsBuffer)
        .Method("CommitBits", &CTexture::CommitBits)
        .Method("IsAnimated", &CTexture::IsAnimated)
        .Method("EnumFrames", &CTexture::EnumFrames)
        .Function("GetFrameSurfaceRect", &GetFrameSurfaceRect)
        .Function("GetFrameByTime", &GetFrameByTime)
        .Function("GetTimeByFrame", &GetTimeByFrame)
        .Method("GetWidth", &CTexture::GetWidth)
        .Method("GetHeight", &CTexture::GetHeight)
        .Method("GetAnimTime", &CTexture::GetAnimTime);
    scope.AddClass(texture);
}

} // namespace kx::bindings
