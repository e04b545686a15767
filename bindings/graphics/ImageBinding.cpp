// kx.graphics.CImage: a texture with where and how to draw it. Images scripts make are theirs; the texture they
// show is the texture manager's or the script's own CTexture, which the image holds by a live pointer: once the
// script lets it go the image has none. Drawing with no renderer draws nothing.

#include "bindings/graphics/GraphicsBinder.h"
#include "core/text/String.h"
#include "graphics/Renderer.h"
#include "graphics/texture/Image.h"
#include "graphics/texture/Texture.h"
#include "script/bind/Bind.h"

namespace kx::bindings {

namespace {
using graphics::CImage;
using graphics::CRenderer;
using graphics::CTexture;
using TextureName = kx::String<char, 88>;
using FloatRect = misc::Rect<float>;
using misc::FloatMatrix;

CTexture* Writable(const CTexture* t) { return const_cast<CTexture*>(t); }
CImage* ByName(const TextureName& name) { return new CImage(name.view()); }
CImage* ByTexture(const CTexture* texture) { return new CImage(Writable(texture)); }
void SetTexture(CImage& i, const CTexture* texture, bool reinit) { i.SetTexture(Writable(texture), reinit); }
void SetTextureByName(CImage& i, const TextureName& name, bool reinit) { i.SetTexture(name.view(), reinit); }
const CTexture* GetTexture(const CImage& i) { return i.GetTexture(); }
void Draw(const CImage& i, CRenderer* r)
{
    if (r)
        i.Draw(*r);
}
// Where an image is drawn becomes pixels (with FlagIntDest, integers): held to the int range.
using ImagePixel = kxbind::i::PixelRange<float>;
using PixelRect = kxbind::i::PixelRange<const FloatRect&>;
using PixelMatrix = kxbind::i::PixelRange<const FloatMatrix&>;

void DrawAt(const CImage& i, CRenderer* r, ImagePixel x, ImagePixel y)
{
    if (r)
        i.Draw(*r, x, y);
}
void DrawIn(const CImage& i, CRenderer* r, PixelRect rect)
{
    if (r)
        i.Draw(*r, rect);
}
void DrawTransformed(const CImage& i, CRenderer* r, PixelMatrix m)
{
    if (r)
        i.DrawTransformed(*r, m);
}
void DrawTransformedIn(const CImage& i, CRenderer* r, PixelRect rect, PixelMatrix m)
{
    if (r)
        i.DrawTransformed(*r, rect, m);
}
// A copy: without a source rectangle of its own the image answers from one place shared by all images, and
// SetSourceRect may free the rectangle a reference would point into. Const, as the image's own answer is: a
// write to it would change nothing, so it is refused.
const misc::Rect<short> GetSourceRect(const CImage& i) { return i.GetSourceRect(); }
void SetFlags(CImage& i, int flags) { i.SetFlags(static_cast<uint32_t>(flags)); }
int GetFlags(const CImage& i) { return static_cast<int>(i.GetFlags()); }
unsigned GetFrameCount(const CImage& i) { return static_cast<unsigned>(i.GetFrameCount()); }
void SetFrame(CImage& i, unsigned frame) { i.SetFrame(static_cast<int>(frame)); }
void SetTime(CImage& i, int ms) { i.SetTime(static_cast<uint32_t>(ms)); }
int GetTime(const CImage& i) { return static_cast<int>(i.GetTime()); }

constexpr kxbind::i::IntConstant kFlags[] = {
    {"FlagBoxImage", CImage::FlagBoxImage},
    {"FlagIntDest", CImage::FlagIntDest},
};
} // namespace

void DeclareImage(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CImage> image("CImage");
    image.Constants(kFlags)
        .Factory<&ByName>()
        .Factory<&ByTexture>()
        .Method("Init", &CImage::Init)
        .Function("SetTexture", &SetTexture)
        .Function("SetTexture", &SetTextureByName)
        .Function("GetTexture", &GetTexture)
        .Method("GetTextureSize", &CImage::GetTextureSize)
        .Function("Draw", &Draw)
        .Function("Draw", &DrawAt)
        .Function("Draw", &DrawIn)
        .Function("DrawTransformed", &DrawTransformed)
        .Function("DrawTransformed", &DrawTransformedIn)
        .Method("SetRect", kxbind::i::InPixelRange(&CImage::SetRect))
        .Method("GetRect", &CImage::GetRect)
        .Method("SetSourceRect", &CImage::SetSourceRect)
        .Function("GetSourceRect", &GetSourceRect)
        .Method("SetTransformationMatrix", kxbind::i::InPixelRange(&CImage::SetTransformationMatrix))
        .Method("GetTransformationMatrix", &CImage::GetTransformationMatrix)
        .Method("SetScale", kxbind::i::InPixelRange(&CImage::SetScale))
        .Method("GetScale", &CImage::GetScale)
        .Method("SetColor", &CImage::SetColor)
        .Method("GetColor", &CImage::GetColor)
        .Function("SetFlags", &SetFlags)
        .Function("GetFlags", &GetFlags)
        .Method("IsAnimated", &CImage::IsAnimated)
        .Function("GetFrameCount", &GetFrameCount)
        .Method("PauseAnimation", &CImage::PauseAnimation)
        .Method("SetAnimationK", &CImage::SetAnimationK)
        .Method("GetAnimationK", &CImage::GetAnimationK)
        .Function("SetFrame", &SetFrame)
        .Function("SetTime", &SetTime)
        .Function("GetTime", &GetTime);
    scope.AddClass(image);
}

} // namespace kx::bindings
