// The drawing operations of CRenderer: vertices built in source coordinates, transformed and clipped by the
// state stacks, then handed to the device batcher.

#include "core/diag/Logger.h"
#include "core/misc/ValueMath.h"
#include "graphics/ColorOps.h"
#include "graphics/Renderer.h"
#include "graphics/device/DeviceBatcher.h"
#include "graphics/device/Direct3DDevice.h"
#include "graphics/device/PixelShader.h"
#include "graphics/device/RenderStateStack.h"
#include "graphics/texture/Surface.h"
#include "graphics/texture/Texture.h"
#include "platform/DeviceRef.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kx::graphics {
namespace {

using misc::Vector;
using Vertex = platform::ScreenVertex;
// Each vertex array passed to Submit has this capacity, not just room for the 2, 3, 6 or 12
// vertices filled in, because clipping works in place and can leave more vertices than it was
// given.
constexpr int kMax = CRenderStateStack::kMaxVertices;

Vertex MakeVertex(float x, float y, uint32_t color, float u = 0, float v = 0)
{
    return Vertex{x, y, 0.0f, 1.0f, color, 0u, u, v};
}

bool IsOpaqueWhite(const Color& c) { return c.r >= 255 && c.g >= 255 && c.b >= 255 && c.a >= 255; }

Vector<float> Mid(const Vector<float>& a, const Vector<float>& b) { return {(a.X + b.X) / 2, (a.Y + b.Y) / 2}; }

// The point of a quadrilateral at relative position (0.5, 0.5): where its two mid lines cross.
Vector<float> QuadCentre(const misc::Poly<4>& p)
{
    // a-b joins the middles of sides 0-1 and 3-2, c-d those of sides 0-3 and 1-2. For corners
    // (0,0), (4,0), (4,2), (0,2) that gives a=(2,0), b=(2,2), c=(0,1), d=(4,1), den=-8 and t=0.5,
    // so the centre is (2,1).
    const Vector<float> a = Mid(p.Points[0], p.Points[1]), b = Mid(p.Points[3], p.Points[2]);
    const Vector<float> c = Mid(p.Points[0], p.Points[3]), d = Mid(p.Points[1], p.Points[2]);
    const float den = (b.X - a.X) * (d.Y - c.Y) - (b.Y - a.Y) * (d.X - c.X);
    if (std::fabs(den) < 1e-6f) {
        // A degenerate quadrilateral has no crossing: the mean of the corners is as good a centre.
        return {(p.Points[0].X + p.Points[1].X + p.Points[2].X + p.Points[3].X) / 4,
                (p.Points[0].Y + p.Points[1].Y + p.Points[2].Y + p.Points[3].Y) / 4};
    }
    const float t = ((c.X - a.X) * (d.Y - c.Y) - (c.Y - a.Y) * (d.X - c.X)) / den;
    return {a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
}

// Texture coordinates of a source rectangle given in pixels of the texture's surface.
bool SourceUV(const CTexture& texture, const misc::Rect<short>& source, bool zeroMeansWhole, UVRect& uv)
{
    const CSurface* surface = texture.GetSurface();
    // With zeroMeansWhole an empty source selects the rectangle of the texture's first frame, and
    // this works even without a surface because no size is needed. On a false return uv is left
    // unset, so callers must not read it.
    if (zeroMeansWhole && (source.Width == 0 || source.Height == 0)) {
        uv = texture.GetSurfaceRect();
        return true;
    }
    if (!surface || surface->GetWidth() == 0 || surface->GetHeight() == 0) {
        return false;
    }
    const float sw = surface->GetWidth(), sh = surface->GetHeight();
    // A source of (32, 16, 64, 32) on a 128 x 64 surface gives u from 0.25 to 0.75 and v from 0.25
    // to 0.75.
    uv = {source.X / sw, source.Y / sh, (source.X + source.Width) / sw, (source.Y + source.Height) / sh};
    return true;
}

} // namespace

// The drawn alpha is the product of the two, so either one being 0 lets the caller skip the draw
// before any vertices are built.
bool CRenderer::HiddenBy(const Color& color) const { return color.a == 0 || m_stateStack->GetColor().a == 0; }

// The result already contains the state stack's colour. DrawTexturedRect, DrawTexturedQuad and
// DrawBox pack it as it is, so multiplying again on the way would apply the stack's colour twice.
Color CRenderer::TexturedColor(const Color& color) const
{
    return IsOpaqueWhite(color) ? m_stateStack->GetColor() : color * m_stateStack->GetColor();
}

// Takes vertices in source coordinates, in an array of kMax entries, and overwrites them with the
// transformed and clipped ones. The count is updated too, so a primitive that lies wholly outside
// the clip region ends here.
void CRenderer::Submit(uint32_t kind, const CTexture* texture, void* vertices, int count)
{
    auto* v = static_cast<Vertex*>(vertices);
    m_stateStack->TransformAndClip(v, count);
    // What is left must still make one primitive: two vertices for a line, three for a triangle.
    if (count < (kind == platform::PrimitiveType::LineList ? 2 : 3)) {
        return;
    }
    PushTransformed(kind, texture, v, uint32_t(count));
}

// Expects vertices already in screen coordinates and applies no transform or clipping. Submit and
// the unclipped path of DrawBox both end here, so the shader, blend mode and texture of a draw are
// chosen in one place, and they are set before the vertices that use them are pushed.
void CRenderer::PushTransformed(uint32_t kind, const CTexture* texture, const Vertex* v, uint32_t count)
{
    CPixelShader* shader = m_stateStack->GetPixelShader();
    platform::IDevicePixelShader* deviceShader = shader ? shader->GetDeviceShader() : nullptr;
    // A null shader is passed on as well; otherwise the shader of the previous draw would stay in
    // force.
    m_batcher->SetPixelShader(deviceShader);
    m_batcher->SetBlendMode(m_stateStack->GetBlendMode());
    platform::IDeviceTexture* deviceTexture = nullptr;
    if (texture && texture->GetSurface()) {
        // The device texture is a cache of the surface; asking for it may load it.
        deviceTexture = const_cast<CSurface*>(texture->GetSurface())->GetDeviceTexture();
    }
    // Null for lines and filled shapes, which clears the texture left by an earlier textured draw.
    m_batcher->SetStageTexture(0, deviceTexture);
    m_batcher->PushScreenVertices(kind, v, count);
}

void CRenderer::SetDrawRecording(std::vector<RecordedDraw>* draws) { m_batcher->SetDrawRecording(draws); }

// The recorded vertices go straight to the batcher, so the current matrix, clip region and colour
// of the state stack have no effect on them. The state of the last record stays set afterwards,
// which does no harm to later draws because PushTransformed sets all three values again.
void CRenderer::ReplayDraws(const std::vector<RecordedDraw>& draws)
{
    for (const RecordedDraw& draw : draws) {
        m_batcher->SetPixelShader(draw.shader);
        m_batcher->SetBlendMode(draw.blend);
        m_batcher->SetStageTexture(0, draw.texture);
        m_batcher->PushScreenVertices(draw.kind, draw.vertices.data(), static_cast<uint32_t>(draw.vertices.size()));
    }
}

void CRenderer::RenderLine(const Vector<float>& from, const Vector<float>& to, const Color& color)
{
    if (HiddenBy(color)) {
        return;
    }
    // Lines and filled shapes have no texture, so the packed colour is the whole result: the
    // caller's colour times the stack's.
    const uint32_t c = PackColor(color * m_stateStack->GetColor());
    Vertex v[kMax];
    v[0] = MakeVertex(from.X, from.Y, c);
    v[1] = MakeVertex(to.X, to.Y, c);
    Submit(platform::PrimitiveType::LineList, nullptr, v, 2);
}

void CRenderer::RenderRect(const misc::Rect<float>& rect, const Color& color)
{
    // Each line ends at the corner where the one before it began, so every corner is the start of
    // exactly one side. The sides are clipped one by one, and a clipped rectangle therefore stays
    // open where the clip region cuts it.
    const misc::Poly<4> p = misc::Poly4FromRect(rect);
    RenderLine(p.Points[0], p.Points[3], color);
    RenderLine(p.Points[1], p.Points[0], color);
    RenderLine(p.Points[2], p.Points[1], color);
    RenderLine(p.Points[3], p.Points[2], color);
}

void CRenderer::RenderFilledPoly4(const misc::Poly<4>& p, const Color& color)
{
    if (HiddenBy(color)) {
        return;
    }
    const uint32_t c = PackColor(color * m_stateStack->GetColor());
    Vertex v[kMax];
    // The quadrilateral is split along the diagonal from corner 0 to corner 2, into triangles
    // 0-1-2 and 0-2-3. For a convex shape these cover it exactly, without overlap.
    v[0] = MakeVertex(p.Points[0].X, p.Points[0].Y, c);
    v[1] = MakeVertex(p.Points[1].X, p.Points[1].Y, c);
    v[2] = MakeVertex(p.Points[2].X, p.Points[2].Y, c);
    v[3] = MakeVertex(p.Points[0].X, p.Points[0].Y, c);
    v[4] = MakeVertex(p.Points[2].X, p.Points[2].Y, c);
    v[5] = MakeVertex(p.Points[3].X, p.Points[3].Y, c);
    Submit(platform::PrimitiveType::TriangleList, nullptr, v, 6);
}

void CRenderer::DrawTexturedRect(const CTexture& texture, const misc::Rect<float>& d, const UVRect& uv,
                                 const Color& color)
{
    // The colour arrives already combined with the stack's colour, so it is only packed here.
    const uint32_t c = PackColor(color);
    const float x2 = d.X + d.Width, y2 = d.Y + d.Height;
    Vertex v[kMax];
    v[0] = MakeVertex(d.X, d.Y, c, uv.u1, uv.v1);
    v[1] = MakeVertex(x2, d.Y, c, uv.u2, uv.v1);
    v[2] = MakeVertex(d.X, y2, c, uv.u1, uv.v2);
    // The second triangle reuses the bottom left and top right vertices of the first, so both
    // share the diagonal exactly and leave no seam.
    v[3] = v[2];
    v[4] = v[1];
    v[5] = MakeVertex(x2, y2, c, uv.u2, uv.v2);
    Submit(platform::PrimitiveType::TriangleList, &texture, v, 6);
}

// Draws a fan of four triangles around the centre instead of two along a diagonal. When the
// corners do not form a parallelogram, two triangles would show a visible crease in the texture
// along the diagonal; the middle vertex spreads the distortion over all four sides.
void CRenderer::DrawTexturedQuad(const CTexture& texture, const misc::Poly<4>& p, const UVRect& uv, const Color& color)
{
    const uint32_t c = PackColor(color);
    const Vector<float> centre = QuadCentre(p);
    // Corner order is top left, top right, bottom right, bottom left of the source, which must
    // match the order of the points in the destination.
    const float us[4] = {uv.u1, uv.u2, uv.u2, uv.u1};
    const float vs[4] = {uv.v1, uv.v1, uv.v2, uv.v2};
    const Vertex mid = MakeVertex(centre.X, centre.Y, c, (uv.u1 + uv.u2) / 2, (uv.v1 + uv.v2) / 2);
    Vertex v[kMax];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        // The corner before i, wrapping round: 3 for i=0, then 0, 1 and 2. The four triangles
        // together make 12 vertices.
        const int j = (i + 3) % 4;
        v[n++] = mid;
        v[n++] = MakeVertex(p.Points[i].X, p.Points[i].Y, c, us[i], vs[i]);
        v[n++] = MakeVertex(p.Points[j].X, p.Points[j].Y, c, us[j], vs[j]);
    }
    Submit(platform::PrimitiveType::TriangleList, &texture, v, n);
}

void CRenderer::RenderTexture(const CTexture* texture, float x, float y, unsigned frame, const Color& color)
{
    if (!texture) {
        return;
    }
    // The destination takes the texture's own width and height, so the frame is drawn unscaled
    // before the stack's matrix applies.
    RenderTexture(texture, misc::Rect<float>(x, y, float(texture->GetWidth()), float(texture->GetHeight())), frame,
                  color);
}

void CRenderer::RenderTexture(const CTexture* texture, float x, float y, const misc::Rect<short>& source,
                              const Color& color)
{
    // The destination takes the size of the source rectangle, so one surface pixel covers one
    // source unit. A null texture is caught by the overload called here.
    RenderTexture(texture, misc::Rect<float>(x, y, source.Width, source.Height), source, color);
}

void CRenderer::RenderTexture(const CTexture* texture, const misc::Rect<float>& dest, unsigned frame,
                              const Color& color)
{
    if (!texture || HiddenBy(color)) {
        return;
    }
    // A frame number past the end selects frame 0, as GetFrameSurfaceRect decides.
    DrawTexturedRect(*texture, dest, texture->GetFrameSurfaceRect(frame), TexturedColor(color));
}

void CRenderer::RenderTexture(const CTexture* texture, const misc::Rect<float>& dest, const misc::Rect<short>& source,
                              const Color& color)
{
    UVRect uv;
    // The order of the tests matters: the texture is dereferenced only after the null test, and uv
    // is filled only when the last test is reached and succeeds.
    if (!texture || HiddenBy(color) || !SourceUV(*texture, source, true, uv)) {
        return;
    }
    DrawTexturedRect(*texture, dest, uv, TexturedColor(color));
}

void CRenderer::RenderTexture(const CTexture* texture, const misc::Poly<4>& dest, unsigned frame, const Color& color)
{
    if (!texture || HiddenBy(color)) {
        return;
    }
    DrawTexturedQuad(*texture, dest, texture->GetFrameSurfaceRect(frame), TexturedColor(color));
}

void CRenderer::RenderTexture(const CTexture* texture, const misc::Poly<4>& dest, const misc::Rect<short>& source,
                              const Color& color)
{
    UVRect uv;
    if (!texture || HiddenBy(color) || !SourceUV(*texture, source, true, uv)) {
        return;
    }
    DrawTexturedQuad(*texture, dest, uv, TexturedColor(color));
}

void CRenderer::RenderTextureBox(const CTexture* texture, const misc::Rect<float>& dest, unsigned frame,
                                 const Color& color)
{
    if (!texture || HiddenBy(color)) {
        return;
    }
    DrawBox(*texture, dest, texture->GetFrameSurfaceRect(frame), TexturedColor(color));
}

void CRenderer::RenderTextureBox(const CTexture* texture, const misc::Rect<float>& dest,
                                 const misc::Rect<short>& source, const Color& color)
{
    UVRect uv;
    // Unlike in RenderTexture, an empty source does not stand for the whole image here. It gives
    // equal texture coordinates, and DrawBox then returns without drawing.
    if (!texture || HiddenBy(color) || !SourceUV(*texture, source, false, uv)) {
        return;
    }
    DrawBox(*texture, dest, uv, TexturedColor(color));
}

// Splits the source into 3 x 3 cells and builds a box of any larger size from them: the corners
// are drawn once, while the edge and middle cells are repeated at their natural size. Where the
// repeats do not fit evenly, one cut cell fills the rest.
void CRenderer::DrawBox(const CTexture& texture, const misc::Rect<float>& dest, const UVRect& uv, const Color& color)
{
    const UVRect f = texture.GetSurfaceRect();
    const float fu = f.u2 - f.u1, fv = f.v2 - f.v1;
    if (fu == 0 || fv == 0) {
        return;
    }
    // Size of the source in pixels, from its share of the first frame. If that frame is 48 wide
    // and spans u 0 to 0.5, a source spanning 0 to 0.25 is 24 wide.
    const float fw = texture.GetWidth() * (uv.u2 - uv.u1) / fu;
    const float fh = texture.GetHeight() * (uv.v2 - uv.v1) / fv;
    if (fw == 0 || fh == 0) {
        return;
    }
    const float W = dest.Width, H = dest.Height;
    // A destination smaller than the source in either direction has no room for three cells, and
    // one of equal size needs no repeats; both are drawn as one stretched rectangle.
    if (fw > W || fh > H || (fw == W && fh == H)) {
        DrawTexturedRect(texture, dest, uv, color);
        return;
    }
    const float cw = fw / 3, ch = fh / 3;
    const float U1 = uv.u1 + (uv.u2 - uv.u1) / 3, U2 = uv.u1 + 2 * (uv.u2 - uv.u1) / 3;
    const float V1 = uv.v1 + (uv.v2 - uv.v1) / 3, V2 = uv.v1 + 2 * (uv.v2 - uv.v1) / 3;
    // With a source 30 wide and a destination 75 wide, cw is 10, nx is floor(55 / 10) = 5 and rw
    // is 75 - 70 = 5. The cut cell is half as wide as a full one, so U2cut lies halfway between U1
    // and U2 and the pattern is cut, not squeezed.
    const int nx = misc::SaturateTo<int>(std::floor((W - 2 * cw) / cw));
    const float rw = W - (nx + 2) * cw;
    const float U2cut = U1 + (U2 - U1) * rw / cw;
    const int ny = misc::SaturateTo<int>(std::floor((H - 2 * ch) / ch));
    const float rh = H - (ny + 2) * ch;
    const float V2cut = V1 + (V2 - V1) * rh / ch;

    // A box of small cells over a large area (a tiled window ground) is thousands of quads. Without a clip region
    // none is cut, so they reach the batcher a few thousand at a time, each corner transformed as TransformAndClip
    // places it; with one each cell is cut on its own.
    const bool whole = !HasClipRegion();
    // Used only by the unclipped path. It is computed once because the state stack does not change
    // while the box is built; the clipped path leaves the transform to Submit.
    const misc::FloatMatrix m = m_stateStack->GetMatrix() * m_stateStack->GetScreenTransform();
    const uint32_t c = PackColor(color);
    // A multiple of 6, so 1024 cells fill the buffer exactly. The test for a full buffer compares
    // for equality and relies on this.
    constexpr size_t kChunk = 6 * 1024;
    // A member keeps its memory between calls, so drawing boxes repeatedly does not allocate each
    // time.
    m_boxVertices.resize(kChunk);
    size_t used = 0;
    const auto push = [&] {
        PushTransformed(platform::PrimitiveType::TriangleList, &texture, m_boxVertices.data(), uint32_t(used));
        used = 0;
    };
    auto cell = [&](const misc::Rect<float>& d, const UVRect& cellUV) {
        if (!whole) {
            DrawTexturedRect(texture, d, cellUV, color);
            return;
        }
        const auto corner = [&m, c](float x, float y, float u, float w) {
            const Vector<float> p = m.TransformPoint({x, y});
            // The half-pixel shift must stay equal to the one in TransformAndClip, or a box would
            // move when a clip region is set or removed.
            return MakeVertex(p.X - 0.5f, p.Y - 0.5f, c, u, w);
        };
        if (used == kChunk)
            push();
        // Taken after a possible push, which starts the buffer again from the front.
        Vertex* v = m_boxVertices.data() + used;
        used += 6;
        const float x2 = d.X + d.Width, y2 = d.Y + d.Height;
        v[0] = corner(d.X, d.Y, cellUV.u1, cellUV.v1);
        v[1] = corner(x2, d.Y, cellUV.u2, cellUV.v1);
        v[2] = corner(d.X, y2, cellUV.u1, cellUV.v2);
        v[3] = v[2];
        v[4] = v[1];
        v[5] = corner(x2, y2, cellUV.u2, cellUV.v2);
    };
    // One row: left cell, nx middle cells, a cut middle cell when rw >= 1, right cell.
    auto row = [&](float y, float h, float va, float vb, float vbMid) {
        float x = dest.X;
        // The outer cells end at vb and the middle ones at vbMid; the calls below pass the same
        // value for both.
        cell({x, y, cw, h}, {uv.u1, va, U1, vb});
        x += cw;
        for (int i = 0; i < nx; ++i, x += cw) {
            cell({x, y, cw, h}, {U1, va, U2, vbMid});
        }
        // A remainder under one unit is not drawn and x does not advance, so the right cell still
        // joins the last middle cell and the box ends that fraction short of its destination.
        if (rw >= 1) {
            cell({x, y, rw, h}, {U1, va, U2cut, vbMid});
            x += rw;
        }
        cell({x, y, cw, h}, {U2, va, uv.u2, vb});
    };
    float y = dest.Y;
    // Rows follow the same scheme as the cells in a row: top, ny repeated middle rows, a cut one
    // when rh is at least 1, then the bottom.
    row(y, ch, uv.v1, V1, V1);
    y += ch;
    for (int j = 0; j < ny; ++j, y += ch) {
        row(y, ch, V1, V2, V2);
    }
    if (rh >= 1) {
        row(y, rh, V1, V2cut, V2cut);
        y += rh;
    }
    row(y, ch, V2, uv.v2, uv.v2);
    // Sends the last, partly filled chunk. With a clip region used stays 0, since every cell has
    // already gone through Submit.
    if (used != 0)
        push();
}

void CRenderer::RenderTriangle(const CTexture* texture, const Vector<float>& p0, const Vector<float>& p1,
                               const Vector<float>& p2, const Vector<float>& t0, const Vector<float>& t1,
                               const Vector<float>& t2, const Color& color)
{
    if (!texture || HiddenBy(color)) {
        return;
    }
    // The texture coordinates t0 to t2 are used as fractions of the surface, not as pixels, and
    // the whole triangle has one colour.
    const uint32_t c = PackColor(color * m_stateStack->GetColor());
    Vertex v[kMax];
    v[0] = MakeVertex(p0.X, p0.Y, c, t0.X, t0.Y);
    v[1] = MakeVertex(p1.X, p1.Y, c, t1.X, t1.Y);
    v[2] = MakeVertex(p2.X, p2.Y, c, t2.X, t2.Y);
    Submit(platform::PrimitiveType::TriangleList, texture, v, 3);
}

void CRenderer::RenderString(const CFont* font, const std::u16string& text, float x, float y, int horizontal,
                             int vertical, float ignored, const Color& textColor, const Color& lineBackground)
{
    // Passing a plain pointer means the text ends at its first null character, even if the string
    // is longer.
    RenderString(font, text.c_str(), x, y, horizontal, vertical, ignored, textColor, lineBackground);
}

void CRenderer::RenderString(const CFont* font, const char16_t* text, float x, float y, int horizontal, int vertical,
                             float, const Color& textColor, const Color& lineBackground)
{
    if (!font || !text || !*text) {
        return;
    }
    // The text is laid out in a 1000 x 1000 box placed so that (x, y) is its alignment point.
    uint32_t flags = 0;
    // 0 centres and 1 aligns right; any other value leaves x as the left edge. For x = 320 and
    // centring, the box runs from -180 to 820, so its middle is at 320 again. The vertical cases
    // work the same way.
    if (horizontal == 0) {
        x -= 500;
        flags |= TextCenter;
    } else if (horizontal == 1) {
        x -= 1000;
        flags |= TextRight;
    }
    if (vertical == 0) {
        y -= 500;
        flags |= TextMiddle;
    } else if (vertical == 1) {
        y -= 1000;
        flags |= TextBottom;
    }
    // RenderText takes the rectangle by non-const reference, so it needs a variable; whatever is
    // written to it is dropped here.
    misc::Rect<int> box(misc::SaturateTo<int>(x), misc::SaturateTo<int>(y), 1000, 1000);
    const Color none(0, 0, 0, 0);
    // Transparent selection colours and the range -1, -1 stand for text without a selection.
    RenderText(*font, text, box, flags, 0, textColor, lineBackground, none, none, -1, -1);
}

void CRenderer::RenderText(const CFont& font, std::u16string_view text, misc::Rect<int>& rect, uint32_t flags,
                           int length, const Color& textColor, const Color& lineBackground, const Color& selectedText,
                           const Color& selection, int selectionStart, int selectionEnd)
{
    // The layout engine gets this renderer and its state stack to draw with. Its result, false for
    // refused text, is not passed on to the caller.
    m_textRender->RenderText(*this, *m_stateStack, font, text, rect, flags, length, textColor, lineBackground,
                             selectedText, selection, selectionStart, selectionEnd);
}

bool CRenderer::GrabBackBuffer(std::vector<uint32_t>& pixels, int& width, int& height, const misc::Rect<int>& rect)
{
    // The outputs are reset first, so every false return leaves an empty picture of size 0 x 0.
    pixels.clear();
    width = 0;
    height = 0;
    platform::IGraphicsDevice* device = CDirect3DDevice::Instance().GetDevice();
    if (m_deviceLost || !device) {
        return false;
    }
    platform::DeviceRef<platform::IDeviceSurface> surface;
    if (device->GetBackBuffer(0, 0, surface.Put()) != platform::result::Ok || !surface) {
        return false;
    }
    platform::SurfaceDesc desc;
    surface->GetDesc(&desc);
    int x0 = 0, y0 = 0, x1 = int(desc.width), y1 = int(desc.height);
    // A rectangle with no width or no height asks for the whole back buffer.
    if (rect.Width != 0 && rect.Height != 0) {
        // Source rectangle, cut to the design size, mapped through the letterbox.
        const float left = std::clamp<float>(std::min(rect.X, rect.X + rect.Width), 0, float(m_sourceWidth));
        // Taking the smaller and larger edge accepts negative sizes: X = 100 with Width = -40
        // covers 60 to 100.
        const float right = std::clamp<float>(std::max(rect.X, rect.X + rect.Width), 0, float(m_sourceWidth));
        const float top = std::clamp<float>(std::min(rect.Y, rect.Y + rect.Height), 0, float(m_sourceHeight));
        const float bottom = std::clamp<float>(std::max(rect.Y, rect.Y + rect.Height), 0, float(m_sourceHeight));
        // A NaN corner passes the clamps above: it gives 0 here, not an undefined conversion.
        x0 = misc::SaturateTo<int>(left * m_aspectK.X + m_aspectOffset.X);
        x1 = misc::SaturateTo<int>(right * m_aspectK.X + m_aspectOffset.X);
        y0 = misc::SaturateTo<int>(top * m_aspectK.Y + m_aspectOffset.Y);
        y1 = misc::SaturateTo<int>(bottom * m_aspectK.Y + m_aspectOffset.Y);
        // Source coordinates were cut to the design size, but the mapped ones must also lie inside
        // the real buffer, because the copy below uses them as memory offsets.
        x0 = std::clamp(x0, 0, int(desc.width));
        x1 = std::clamp(x1, 0, int(desc.width));
        y0 = std::clamp(y0, 0, int(desc.height));
        y1 = std::clamp(y1, 0, int(desc.height));
    }
    platform::LockedRect locked;
    // CheckResult returns true for a failure. The lock covers the whole surface, so the copy has
    // to add the offset of the rectangle itself.
    if (CDirect3DDevice::CheckResult(surface->LockRect(&locked, nullptr, platform::Lock::ReadOnly), "LockRect",
                                     diag::LogWarning)) {
        return false;
    }
    width = x1 - x0;
    height = y1 - y0;
    pixels.resize(size_t(width) * height);
    const auto* bits = static_cast<const uint8_t*>(locked.bits);
    for (int row = 0; row < height; ++row) {
        // Rows are copied one at a time because the surface's pitch can be larger than its width
        // in bytes. The copy relies on four bytes per pixel.
        std::memcpy(pixels.data() + size_t(row) * width, bits + size_t(y0 + row) * locked.pitch + size_t(x0) * 4,
                    size_t(width) * 4);
    }
    surface->UnlockRect();
    return true;
}

} // namespace kx::graphics
