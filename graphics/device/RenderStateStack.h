#pragma once
// The drawing state of the renderer (matrix, colour, clip region, blend mode, pixel shader, each on a 32-deep
// stack) and the geometry step of every draw: transform to back-buffer pixels, clip, half-pixel shift.

#include "core/misc/Color.h"
#include "core/misc/FloatMatrix.h"
#include "core/misc/Poly.h"
#include "graphics/device/BlendModes.h"
#include "graphics/device/ConvexPoly.h"
#include "graphics/device/FixedStack.h"
#include "platform/DeviceTypes.h"
#include "platform/TriangleClip.h"

#include <vector>

namespace kx::graphics {

class CPixelShader;

class CRenderStateStack {
public:
    // Every vertex buffer handed to TransformAndClip/ClipPolygon holds this many vertices.
    static constexpr int kMaxVertices = 64;
    using Vertex = platform::ScreenVertex;

    CRenderStateStack();

    void Reset();
    void PushState();
    void PopState();

    const misc::FloatMatrix& GetMatrix() const { return m_matrices.Top(); }
    void ApplyMatrix(const misc::FloatMatrix& m); // top = m * top
    void PushMatrix();
    void PopMatrix();

    const Color& GetColor() const { return m_colors.Top(); }
    void SetColor(const Color& c) { m_colors.Top() = c; }
    void PushColor();
    void PopColor();

    BlendModes GetBlendMode() const { return m_blendModes.Top(); }
    void SetBlendMode(BlendModes mode) { m_blendModes.Top() = mode; }
    void PushBlendMode();
    void PopBlendMode();

    CPixelShader* GetPixelShader() const { return m_shaders.Top(); }
    void SetPixelShader(CPixelShader* shader) { m_shaders.Top() = shader; }

    // Intersects the current clip region with a quadrilateral given in source coordinates.
    void SetClipPoly(const misc::Poly<4>& quad);
    // Null when nothing is clipped.
    const misc::ConvexPoly* GetClipRegion() const { return m_clips.Empty() ? nullptr : &m_clips.Top(); }

    void SetScreenTransform(const misc::Vector<float>& scale, const misc::Vector<float>& offset);
    const misc::FloatMatrix& GetScreenTransform() const { return m_screen; }

    // vertices holds kMaxVertices entries; count may grow (up to kMaxVertices) or shrink.
    void TransformAndClip(Vertex* vertices, int& count, bool skipClip = false) const;
    // Vertices already in back-buffer pixels. Two vertices are a line and stay a line (or vanish).
    void ClipPolygon(Vertex* vertices, int& count) const;

private:
    // Triangles cut to the region inside the edges, each attribute interpolated.
    void ClipToRegion(Vertex* vertices, int& count, const platform::ClipEdge* edges, int edgeCount) const;

    misc::CFixedStack<misc::FloatMatrix> m_matrices;
    misc::CFixedStack<Color> m_colors;
    misc::CFixedStack<misc::ConvexPoly> m_clips;
    misc::CFixedStack<BlendModes> m_blendModes;
    misc::CFixedStack<CPixelShader*> m_shaders;
    misc::FloatMatrix m_screen = misc::MatrixIdentity();
    mutable std::vector<uint8_t> m_cut; // the last cut, kept for its memory
};

} // namespace kx::graphics
