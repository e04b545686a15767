/*
 * Lays out a text in a rectangle of its own and draws it through a matrix that maps this rectangle
 * onto the object's contour. Setting a text resolves its string ids, measures the result and
 * enlarges the bounds where needed, and the same factors then scale the location and the key
 * points. Measuring needs a font, so font, flags and bounds have to be in place before the text; a
 * font set later does not fit the bounds by itself.
 */
#include "anim/TextObject.h"

#include "core/text/StringTable.h"
#include "core/text/TextConversion.h"
#include "graphics/Renderer.h"
#include "graphics/text/Font.h"
#include "graphics/text/FontManager.h"
#include "graphics/text/TextRender.h"
#include "graphics/texture/TextureManager.h"

#include <cmath>

namespace kx::misc::anim {

namespace {

constexpr float MinBoundsSize = 0.001f;

// Rounds 2.5 to 3 and -2.5 to -3. Values that are not finite or are beyond 1e9 give 0, because
// converting a float outside the range of int is undefined.
int RoundHalfAway(float v)
{
    if (!std::isfinite(v) || std::fabs(v) > 1e9f)
        return 0;
    return int(v <= 0 ? v - 0.5f : v + 0.5f);
}

int Truncate(float v) { return std::isfinite(v) && std::fabs(v) < 1e9f ? int(v) : 0; }

// The corners of one axis: the two on the edge kept by "near" (left or top) and the two on the far edge, each pair
// listed so that the first is written from the second.
struct Axis {
    float Vector<float>::*coordinate;
    int near0, near1, far0, far1;
};
// Corners run 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, so the left edge is 3 and 0,
// and the top edge is 1 and 0.
constexpr Axis Horizontal{&Vector<float>::X, 3, 0, 2, 1};
constexpr Axis Vertical{&Vector<float>::Y, 1, 0, 3, 2};

// The first anchor flag set decides; none leaves the axis as it is.
void ScaleAxis(Vector<float>* p, const Axis& a, float newSize, float growth, bool keepNear, bool keepCentre,
               bool keepFar)
{
    const auto c = a.coordinate;
    // For an edge pair at 10 and 30 scaled by 1.5, newSize is 30 and growth 10: keeping near gives
    // 10 and 40, the centre 5 and 35, far 0 and 30.
    if (keepNear) {
        p[a.far0].*c = p[a.near1].*c + newSize;
        p[a.far1].*c = p[a.far0].*c;
    } else if (keepCentre) {
        p[a.near0].*c = p[a.near1].*c - growth / 2;
        p[a.near1].*c = p[a.near0].*c;
        p[a.far0].*c = p[a.far1].*c + growth / 2;
        p[a.far1].*c = p[a.far0].*c;
    } else if (keepFar) {
        p[a.near0].*c = p[a.far1].*c - newSize;
        p[a.near1].*c = p[a.near0].*c;
    }
}

// A zero factor would flatten the contour, and no later scaling could bring its size back.
// Negative factors pass.
bool IsUsableScale(float v) { return std::isfinite(v) && v != 0; }

} // namespace

uint32_t CTextObject::GetRenderFlags() const
{
    // The Keep bits have no entry, as they only steer ScaleLocation. The default 0x1492 gives
    // 0x40, 0x200 and 0x8, together 0x248.
    static constexpr uint32_t map[][2] = {{TextLeft, 0x20},    {TextCenter, 0x40},  {TextRight, 0x80}, {TextTop, 0x100},
                                          {TextMiddle, 0x200}, {TextBottom, 0x400}, {WordWrap, 0x8}};
    uint32_t flags = 0;
    for (const auto& [bit, renderFlag] : map)
        if (m_textFlags & bit)
            flags |= renderFlag;
    return flags;
}

void CTextObject::SetText(const std::string& text)
{
    m_text = text;
    m_wideText = CStringTable::Instance().FormatByStringsID(ToWide(text));
    FitBoundsToText();
}

void CTextObject::SetTextW(const std::u16string& text)
{
    // The narrow text is dropped so that GetText cannot return one that no longer matches what is
    // drawn.
    m_text.clear();
    m_wideText = CStringTable::Instance().FormatByStringsID(std::u16string_view(text));
    FitBoundsToText();
}

void CTextObject::SetFontById(const ClipId& id)
{
    // An unknown id keeps the current font, whereas an empty background id removes the background.
    if (const graphics::CFont* font = core::CFontManager::Instance().GetItem(id.c_str()))
        SetFont(font);
}

const ClipId& CTextObject::GetFontId() const { return m_font ? m_font->name : EmptyId(); }

void CTextObject::SetBackgroundById(const ClipId& id)
{
    SetBackground(id.empty() ? nullptr : core::CTextureManager::Instance().GetItem(id.view()));
}

ClipId CTextObject::GetBackgroundId() const
{
    return m_background ? ClipId(core::CTextureManager::Instance().GetItemId(m_background)) : ClipId();
}

void CTextObject::SetBounds(const Rect<float>& bounds, bool rescale)
{
    // Old bounds of almost no size give no usable factor, so the new ones are only stored. This is
    // the case for the first bounds of a new object, which start at zero.
    if (rescale && std::fabs(m_bounds.Width) > MinBoundsSize && std::fabs(m_bounds.Height) > MinBoundsSize) {
        const float sx = bounds.Width / m_bounds.Width, sy = bounds.Height / m_bounds.Height;
        ScaleLocation(m_location, sx, sy, m_textFlags);
        KeyPoint* keyPoints = GetKeyPointCount() ? GetPrivateKeyPoints() : nullptr;
        for (int i = 0; i < GetKeyPointCount(); ++i) {
            Location location(keyPoints[i].pos, keyPoints[i].poly, keyPoints[i].angle);
            ScaleLocation(location, sx, sy, m_textFlags);
            // The angle is not written back, since scaling changes only position and contour.
            keyPoints[i].pos = location.Pos;
            keyPoints[i].poly = location.Contour;
        }
    }
    m_bounds = bounds;
}

void CTextObject::FitBoundsToText()
{
    if (!m_font)
        return;
    const Rect<int> r(RoundHalfAway(m_bounds.X), RoundHalfAway(m_bounds.Y), RoundHalfAway(m_bounds.Width),
                      RoundHalfAway(m_bounds.Height));
    graphics::CTextRender& measure = graphics::CTextRender::Measuring();
    int width = r.Width, height = r.Height;
    // Wrapped text keeps its width and grows downwards: the bottom of the last character gives the
    // height. Empty text or a failed measurement leaves the size as it was.
    if (m_textFlags & WordWrap) {
        Rect<int> last;
        if (!m_wideText.empty() &&
            measure.GetCharRect(*m_font, m_wideText, r, GetRenderFlags(), 0, int(m_wideText.size()) - 1, last))
            height = last.Y + last.Height;
    } else {
        Vector<int> size;
        if (measure.GetTextSize(*m_font, m_wideText, r, GetRenderFlags(), 0, size)) {
            width = size.X;
            height = size.Y;
        }
    }
    // Bounds grow here but never shrink: 100 by 20 with a text of 130 by 18 becomes 130 by 20, so
    // the factors are 1.3 and 1.
    width = std::max(width, r.Width);
    height = std::max(height, r.Height);
    SetBounds(Rect<float>(0, 0, float(width), float(height)), true);
}

void CTextObject::ScaleLocation(Location& location, float sx, float sy, uint32_t flags)
{
    if (!IsUsableScale(sx) || !IsUsableScale(sy))
        return;
    Vector<float>* p = location.Contour.Points;
    const Vector<float> size(p[2].X - p[0].X, p[2].Y - p[0].Y);
    // A contour without width or height has no place in it to keep.
    if (std::fabs(size.X) < MinBoundsSize || std::fabs(size.Y) < MinBoundsSize)
        return;
    // The position's place within the contour is taken before the corners move, and turned back
    // into a position afterwards.
    const Vector<float> anchor = location.GetPolyPos(location.Pos);
    const Vector<float> newSize(size.X * sx, size.Y * sy);
    const Vector<float> growth(newSize.X - size.X, newSize.Y - size.Y);
    ScaleAxis(p, Horizontal, newSize.X, growth.X, flags & KeepLeft, flags & KeepHorizontalCentre, flags & KeepRight);
    ScaleAxis(p, Vertical, newSize.Y, growth.Y, flags & KeepTop, flags & KeepVerticalCentre, flags & KeepBottom);
    const Vector<float> newPos = location.GetAbsPos(anchor);
    if (!std::isfinite(newPos.X) || !std::isfinite(newPos.Y))
        return;
    // Corners are relative to the position, so they shift against its move and stay where the
    // scaling put them: position 100 with corner -10 becomes 105 with -15, both at 90.
    for (int i = 0; i < 4; ++i)
        p[i] = {location.Pos.X + p[i].X - newPos.X, location.Pos.Y + p[i].Y - newPos.Y};
    location.Pos = newPos;
}

void CTextObject::ResetPoly()
{
    const Vector<float>* p = m_location.Contour.Points;
    const float dx = p[2].X - p[0].X, dy = p[2].Y - p[0].Y;
    if (std::fabs(dx) < MinBoundsSize || std::fabs(dy) < MinBoundsSize)
        return;
    // Scales the present contour to the size of the bounds instead of replacing it, so the anchor
    // chosen by the flags holds. A contour 50 wide with bounds 100 wide gets the factor 2. Key
    // points are not touched.
    ScaleLocation(m_location, m_bounds.Width / dx, m_bounds.Height / dy, m_textFlags);
}

void CTextObject::Load(const ClipObjectBase* declaration, const LoadPathHelper& paths)
{
    if (!declaration || declaration->kind != KindText) {
        CClipObject::Load(declaration, paths);
        return;
    }
    const TextExtension& text = declaration->ExtensionAs<TextExtension>();
    SetFontById(text.fontId);
    SetTextFlags(text.textFlags);
    SetBounds(Rect<float>(text.bounds[0], text.bounds[1], text.bounds[2], text.bounds[3]), true);
    SetBackgroundById(text.backgroundId);
    SetBackgroundColor(text.backgroundColor);
    SetInsets(text.insets[0], text.insets[1], text.insets[2], text.insets[3]);
    CClipObject::Load(declaration, paths);
    // The text comes last: its fitting needs the font, flags and bounds set above, and rescales
    // the key points held at that moment, so it must follow the base load.
    SetText(std::string(text.text.view()));
}

void CTextObject::Draw(graphics::CRenderer* renderer) const
{
    if (!renderer || !IsVisible())
        return;
    const Vector<float>* p = m_location.Contour.Points;
    const Vector<float> d(p[2].X - p[0].X, p[2].Y - p[0].Y);
    // Text space has no size to map onto the contour.
    if (std::fabs(m_bounds.Width) <= MinBoundsSize || std::fabs(m_bounds.Height) <= MinBoundsSize)
        return;
    renderer->PushMatrix();
    // Not pushed: objects drawn after this one in the same clip draw additively too, until the clip restores.
    if (m_additiveBlend)
        renderer->SetBlendMode(graphics::BlendAdditive);
    // Bounds 200 wide on a contour 100 wide give the factor 0.5. The matrices apply from left to
    // right, so the flips below work in contour units.
    FloatMatrix m = MatrixScale(d.X / m_bounds.Width, d.Y / m_bounds.Height);
    // Mirroring sends the box to the negative side and the translation brings it back: with a
    // width of 100, x 10 goes to -10 and then to 90.
    if (m_flipFlags & FlipHorizontal)
        m = m * MatrixScale(-1, 1) * MatrixTranslation(d.X, 0);
    if (m_flipFlags & FlipVertical)
        m = m * MatrixScale(1, -1) * MatrixTranslation(0, d.Y);
    // The corner offset comes before the rotation, so the text turns about the object's position
    // and not about its own top-left corner.
    m = m * MatrixTranslation(p[0].X, p[0].Y) * MatrixRotation(m_location.Angle) *
        MatrixTranslation(m_location.Pos.X, m_location.Pos.Y);
    renderer->ApplyMatrix(m);
    if (m_background) {
        renderer->PushColor();
        renderer->SetColor(renderer->GetColor() * m_backgroundColor);
        // The insets widen the box on both sides: bounds 100 wide at 0 with insets of 5 give a box
        // 110 wide at -5.
        const Rect<float> box(m_bounds.X - m_insets.X, m_bounds.Y - m_insets.Y,
                              m_bounds.Width + m_insets.X + m_insets.Width,
                              m_bounds.Height + m_insets.Y + m_insets.Height);
        renderer->RenderTextureBox(m_background, box, 0u, graphics::Color());
        renderer->PopColor();
    }
    // Without a font the background is still drawn, and the matrix is popped in either case.
    if (m_font) {
        Rect<int> rect(Truncate(m_bounds.X), Truncate(m_bounds.Y), Truncate(m_bounds.Width), Truncate(m_bounds.Height));
        const graphics::Color none(0, 0, 0, 0);
        renderer->RenderText(*m_font, m_wideText, rect, GetRenderFlags(), 0, m_color, none, none, none, -1, -1);
    }
    renderer->PopMatrix();
}

} // namespace kx::misc::anim
