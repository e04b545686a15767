// kx.graphics.CRenderer: the renderer scripts draw through inside the frame. The drawing calls and the queries
// can be made on a renderer handed out read-only; changing the screen mode, the frame or the render state cannot.

#include "bindings/graphics/GraphicsBinder.h"
#include "bindings/graphics/ResolutionList.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "graphics/texture/Texture.h"
#include "script/bind/Bind.h"

#include <string>

namespace kx::bindings {

namespace {
using graphics::Color;
using graphics::CRenderer;
using graphics::CTexture;
using FloatRect = misc::Rect<float>;
using ShortRect = misc::Rect<short>;
using Poly4 = misc::Poly<4>;
using FV = misc::Vector<float>;

// A renderer method callable on a read-only renderer: drawing changes the picture, not the renderer scripts see.
template <auto Fn>
struct AsConst;
template <class R, class... A, R (CRenderer::*Fn)(A...)>
struct AsConst<Fn> {
    static R Call(const CRenderer& r, A... a) { return (const_cast<CRenderer&>(r).*Fn)(std::forward<A>(a)...); }
};

// The drawing overloads, named by where the texture goes (at a point, in a rectangle, on a quadrilateral) and which
// part of it is drawn (a frame, or a rectangle of its surface).
constexpr auto kTextureAtFrame =
    Overload<const CTexture*, float, float, unsigned, const Color&>(&CRenderer::RenderTexture);
constexpr auto kTextureAtSource =
    Overload<const CTexture*, float, float, const ShortRect&, const Color&>(&CRenderer::RenderTexture);
constexpr auto kTextureInFrame =
    Overload<const CTexture*, const FloatRect&, unsigned, const Color&>(&CRenderer::RenderTexture);
constexpr auto kTextureInSource =
    Overload<const CTexture*, const FloatRect&, const ShortRect&, const Color&>(&CRenderer::RenderTexture);
constexpr auto kTextureOnFrame =
    Overload<const CTexture*, const Poly4&, unsigned, const Color&>(&CRenderer::RenderTexture);
constexpr auto kTextureOnSource =
    Overload<const CTexture*, const Poly4&, const ShortRect&, const Color&>(&CRenderer::RenderTexture);
constexpr auto kBoxInFrame =
    Overload<const CTexture*, const FloatRect&, unsigned, const Color&>(&CRenderer::RenderTextureBox);
constexpr auto kBoxInSource =
    Overload<const CTexture*, const FloatRect&, const ShortRect&, const Color&>(&CRenderer::RenderTextureBox);
constexpr auto kString =
    Overload<const graphics::CFont*, const std::u16string&, float, float, int, int, float, const Color&, const Color&>(
        &CRenderer::RenderString);

// Text in a rectangle, never with a selection: both selection colours are transparent and the range is empty.
void RenderText(const CRenderer& r, const graphics::CFont& font, const std::u16string& text, misc::Rect<int>& rect,
                unsigned flags, unsigned length, const Color& textColor, const Color& lineBackground)
{
    const Color none(0, 0, 0, 0);
    const_cast<CRenderer&>(r).RenderText(font, text, rect, flags, static_cast<int>(length), textColor, lineBackground,
                                         none, none, -1, -1);
}

void GetAvailableResolutions(const CRenderer& r, ResolutionsT& list)
{
    std::vector<graphics::Resolution> modes;
    r.GetAvailableResolutions(modes);
    ResolutionsT::Items fresh(modes.begin(), modes.end());
    list.Change([&](ResolutionsT::Items& items) { items.swap(fresh); });
}

// The renderer's own value, as a read-only copy: writes to it would change nothing.
const FV GetScale(const CRenderer& r) { return r.GetScale(); }
} // namespace

void DeclareRenderer(NamespaceDeclaration& scope)
{
    kxbind::i::ClassDeclaration<CRenderer> renderer("CRenderer");
    renderer.Method("InitWindow", &CRenderer::InitWindow)
        .Method("UpdateWindowInfo", &CRenderer::UpdateWindowInfo)
        .Method("SetSourceResolution", &CRenderer::SetSourceResolution)
        .Method("GetSourceResolution", &CRenderer::GetSourceResolution)
        .Function("RenderLine", &AsConst<&CRenderer::RenderLine>::Call)
        .Method("RenderRect", &CRenderer::RenderRect)
        .Function("RenderFilledPoly4", &AsConst<&CRenderer::RenderFilledPoly4>::Call)
        .Function("RenderString", &AsConst<kString>::Call)
        .Function("RenderText", &RenderText)
        .Function("RenderTexture", &AsConst<kTextureAtFrame>::Call)
        .Function("RenderTexture", &AsConst<kTextureAtSource>::Call)
        .Function("RenderTexture", &AsConst<kTextureInFrame>::Call)
        .Function("RenderTexture", &AsConst<kTextureInSource>::Call)
        .Function("RenderTexture", &AsConst<kTextureOnFrame>::Call)
        .Function("RenderTexture", &AsConst<kTextureOnSource>::Call)
        .Function("RenderTextureBox", &AsConst<kBoxInFrame>::Call)
        .Function("RenderTextureBox", &AsConst<kBoxInSource>::Call)
        .Method("BeginScene", &CRenderer::BeginScene)
        .Method("EndScene", &CRenderer::EndScene)
        .Method("SetBlendMode", &CRenderer::SetBlendMode)
        .Method("SetColor", &CRenderer::SetColor)
        .Method("GetColor", &CRenderer::GetColor)
        .Method("ApplyMatrix", &CRenderer::ApplyMatrix)
        .Method("GetMatrix", &CRenderer::GetMatrix)
        .Method("SetClipPoly", &CRenderer::SetClipPoly)
        .Method("PushState", &CRenderer::PushState)
        .Method("PopState", &CRenderer::PopState)
        .Method("GetWidth", &CRenderer::GetWidth)
        .Method("GetHeight", &CRenderer::GetHeight)
        .Method("Is32BPP", &CRenderer::Is32BPP)
        .Method("IsFullscreen", &CRenderer::IsFullscreen)
        .Method("GetActiveRect", &CRenderer::GetActiveRect)
        .Function("GetScale", &GetScale)
        .Function("GetAvailableResolutions", &GetAvailableResolutions);
    scope.AddClass(renderer);
}

} // namespace kx::bindings
