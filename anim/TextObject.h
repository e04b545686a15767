#pragma once
// The clip object that draws a text with a bitmap font, optionally on a nine-part background box. The text is laid
// out in its own rectangle (the bounds), which is mapped onto the object's quadrilateral. When a text does not fit,
// the bounds grow, and the object's quadrilateral and those of its key points grow by the same factors about the
// anchor that the text flags choose, so the whole animation keeps fitting the text.

#include "anim/ClipObject.h"
#include "core/misc/Rect.h"

#include <string>

namespace kx::graphics {
class CFont;
class CTexture;
} // namespace kx::graphics

namespace kx::misc::anim {

class CTextObject : public CClipObject {
public:
    enum TextFlags : uint32_t {
        TextLeft = 0x1,
        TextCenter = 0x2,
        TextRight = 0x4,
        TextTop = 0x8,
        TextMiddle = 0x10,
        TextBottom = 0x20,
        KeepLeft = 0x40,
        KeepHorizontalCentre = 0x80,
        KeepRight = 0x100,
        KeepTop = 0x200,
        KeepVerticalCentre = 0x400,
        KeepBottom = 0x800,
        WordWrap = 0x1000,
        DefaultFlags = 0x1492,
    };

    CTextObject() = default;
    CTextObject(const CTextObject& other) = default;

    static const char* GetClassType() { return "text"; }

    void SetText(const std::string& text);
    void SetTextW(const std::u16string& text);
    const std::string& GetText() const { return m_text; }
    const std::u16string& GetTextW() const { return m_wideText; }
    void SetFont(const graphics::CFont* font) { m_font = font; }
    const graphics::CFont* GetFont() const { return m_font; }
    void SetFontById(const ClipId& id);
    const ClipId& GetFontId() const;
    void SetBackground(const graphics::CTexture* texture) { m_background = texture; }
    void SetBackgroundById(const ClipId& id);
    const graphics::CTexture* GetBackground() const { return m_background; }
    ClipId GetBackgroundId() const;
    void SetBackgroundColor(const graphics::Color& color) { m_backgroundColor = color; }
    graphics::Color GetBackgroundColor() const { return m_backgroundColor; }
    void SetInsets(float left, float top, float right, float bottom) { m_insets = {left, top, right, bottom}; }
    Rect<float> GetInsets() const { return m_insets; }
    void SetBounds(const Rect<float>& bounds, bool rescale);
    const Rect<float>& GetBounds() const { return m_bounds; }
    void SetTextFlags(uint32_t flags) { m_textFlags = flags; }
    uint32_t GetTextFlags() const { return m_textFlags; }
    void AddTextFlags(uint32_t flags) { m_textFlags |= flags; }
    void RemTextFlags(uint32_t flags) { m_textFlags &= ~flags; }
    // The text renderer's flags for the layout bits of the text flags.
    uint32_t GetRenderFlags() const;
    void FitBoundsToText();
    // Scales an axis-parallel contour (top-left, top-right, bottom-right, bottom-left) by sx, sy about the anchor
    // that the flags choose, keeping the position at the same place within it.
    static void ScaleLocation(Location& location, float sx, float sy, uint32_t flags);

    void Draw(graphics::CRenderer* renderer) const override;
    Vector<float> GetPos() const override { return m_location.Pos; }
    void SetPoly(const Poly<4>& poly) override { m_location.Contour = poly; }
    Poly<4> GetPoly() const override { return m_location.Contour; }
    void ResetPoly() override;
    void SetAngle(float angle) override { m_location.Angle = angle; }
    float GetAngle() const override { return m_location.Angle; }
    void SetColor(const graphics::Color& color) override { m_color = color; }
    graphics::Color GetColor() const override { return m_color; }
    void SetAdditiveBlend(bool additive) override { m_additiveBlend = additive; }
    bool IsAdditiveBlend() const override { return m_additiveBlend; }
    int GetFlipFlags() const override { return int(m_flipFlags); }
    void SetFlipFlags(int flags) override { m_flipFlags = uint32_t(flags); }
    int GetCustomFlags() const override { return 0; }
    void SetCustomFlags(int) override {}
    Location GetLocation() const override { return m_location; }
    void Load(const ClipObjectBase* declaration, const LoadPathHelper& paths) override;
    const char* GetType() const override { return GetClassType(); }
    CClipObject* Clone() const override { return new CTextObject(*this); }
    void DoSetPos(const Vector<float>& pos) override { m_location.Pos = pos; }

private:
    Location m_location;
    graphics::Color m_color;
    bool m_additiveBlend = false;
    uint32_t m_flipFlags = 0;
    const graphics::CFont* m_font = nullptr;
    std::string m_text;
    std::u16string m_wideText;
    uint32_t m_textFlags = DefaultFlags;
    Rect<float> m_bounds{0, 0, 0, 0};
    // Left, top, right and bottom margins of the background box, in X, Y, Width, Height.
    Rect<float> m_insets{5, 5, 5, 5};
    const graphics::CTexture* m_background = nullptr;
    graphics::Color m_backgroundColor;
};

} // namespace kx::misc::anim
