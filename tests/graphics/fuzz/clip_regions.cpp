// Clip regions built from arbitrary quadrilaterals and matrices, and arbitrary primitives clipped by them:
// nothing may be written or read outside the fixed buffers, and a result never exceeds the vertex buffer.

#include "graphics/device/RenderStateStack.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    bool Float(float& out)
    {
        if (size < 4) {
            return false;
        }
        int16_t raw;
        std::memcpy(&raw, data, 2);
        data += 4;
        size -= 4;
        out = raw / 16.0f; // finite values around the screen, with fractions
        return true;
    }
    bool Byte(uint8_t& out)
    {
        if (size < 1) {
            return false;
        }
        out = *data++;
        --size;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using kx::graphics::CRenderStateStack;
    CRenderStateStack stack;
    Reader in{data, size};
    uint8_t op = 0;
    while (in.Byte(op)) {
        switch (op % 5) {
        case 0: { // a clip quadrilateral
            kx::misc::Poly<4> q;
            for (auto& p : q.Points) {
                if (!in.Float(p.X) || !in.Float(p.Y)) {
                    return 0;
                }
            }
            stack.SetClipPoly(q);
            break;
        }
        case 1: {
            float angle = 0;
            if (!in.Float(angle)) {
                return 0;
            }
            stack.ApplyMatrix(kx::misc::MatrixRotation(angle));
            break;
        }
        case 2:
            stack.PushState();
            break;
        case 3:
            stack.PopState();
            break;
        case 4: { // a primitive of 2 to 63 vertices
            uint8_t n = 0;
            if (!in.Byte(n)) {
                return 0;
            }
            CRenderStateStack::Vertex v[CRenderStateStack::kMaxVertices] = {};
            int count = 2 + n % (CRenderStateStack::kMaxVertices - 2);
            for (int i = 0; i < count; ++i) {
                if (!in.Float(v[i].x) || !in.Float(v[i].y) || !in.Float(v[i].u)) {
                    return 0;
                }
                v[i].v = 1 - v[i].u;
            }
            const bool line = count == 2;
            stack.TransformAndClip(v, count);
            if (count < 0 || count > CRenderStateStack::kMaxVertices || (line && count != 0 && count != 2)) {
                std::abort();
            }
            break;
        }
        }
    }
    return 0;
}
