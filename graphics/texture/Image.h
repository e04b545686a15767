#pragma once
// The drawable handle that widgets, cursors and scene objects hold: a texture (not owned, held by a live pointer) with
// where and how to draw it, an optional source rectangle and, for animated textures, an animation timer of its own that
// picks the frame.

#include "core/lifetime/LivePtr.h"
#include "core/misc/Color.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Rect.h"
#include "core/misc/Vector.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace kx::core {
class CTimer;
}

namespace kx::graphics {

class CRenderer;
class CTexture;

class CImage {
public:
    enum Flags : uint32_t { FlagBoxImage = 1, FlagIntDest = 2 };

    explicit CImage(CTexture* texture = nullptr);
    // An undeclared name gives an image without texture.
    explicit CImage(std::string_view textureName);
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    ~CImage();

    void Init();
    void SetTexture(CTexture* texture, bool reset = true);
    void SetTexture(std::string_view textureName, bool reset = true);
    // Null once the texture is gone: an image may outlive a texture that a script made and let go.
    CTexture* GetTexture() const;
    misc::Vector<int> GetTextureSize() const;

    void SetRect(const misc::Rect<float>& rect);
    const misc::Rect<float>& GetRect() const { return m_rect; }
    // Ignored while animated; a width or height of -1 removes the source rectangle.
    void SetSourceRect(const misc::Rect<int>& rect);
    // Without a source rectangle: the first frame in surface pixels, in one place shared by all images.
    const misc::Rect<short>& GetSourceRect() const;
    void SetTransformationMatrix(const misc::FloatMatrix& matrix) { m_matrix = matrix; }
    const misc::FloatMatrix& GetTransformationMatrix() const { return m_matrix; }
    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    void SetColor(const Color& color) { m_color = color; }
    const Color& GetColor() const { return m_color; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    uint32_t GetFlags() const { return m_flags; }

    bool IsAnimated() const;
    int GetFrameCount() const;
    void PauseAnimation(bool pause);
    void SetAnimationK(float k);
    float GetAnimationK() const;
    void SetFrame(int position);
    void SetTime(uint32_t ms);
    uint32_t GetTime() const;

    void Draw(CRenderer& renderer) const;
    void Draw(CRenderer& renderer, float x, float y) const;
    void Draw(CRenderer& renderer, const misc::Rect<float>& rect) const;
    void DrawTransformed(CRenderer& renderer, const misc::FloatMatrix& matrix) const;
    void DrawTransformed(CRenderer& renderer, const misc::Rect<float>& rect, const misc::FloatMatrix& matrix) const;

private:
    void DestroyTimer();
    void AttachTimer();
    void DrawAt(CRenderer& renderer, misc::Rect<float> dest, const misc::FloatMatrix& matrix) const;

    core::CTimer* m_timer = nullptr;
    misc::CLivePtr<CTexture> m_texture;
    misc::Rect<float> m_rect;
    std::unique_ptr<misc::Rect<short>> m_source;
    misc::FloatMatrix m_matrix;
    float m_scale = 1;
    Color m_color;
    uint32_t m_flags = 0;
};

} // namespace kx::graphics
