/*
 * Converts YUV planes to 32-bit pixels by table lookup instead of multiplying for each pixel.
 * Tables holds what each sample value adds to a colour, in fixed point; ChromaTerms combines the
 * two chroma samples, and Pixel adds the luma, shifts the sums down and clamps them. ConvertRows
 * walks the visible region for both public forms, with the alpha choice made at compile time.
 */
#include "platform/theora/YuvConverter.h"

#include <array>
#include <cstddef>

namespace kx::platform {

namespace {

// Must match the factor 8192, which is 1 << 13, in the tables.
constexpr int kFractionBits = 13;
// Entries below zero in the clamp table. Blue reaches furthest: luma 0 with cb 0 gives (-152575 -
// 2116090) >> 13 = -277, and 255 with 255 gives 534. The table covers -320 to 703, so Pixel needs
// no range test.
constexpr int kClampLow = 320;

struct Tables {
    std::array<int32_t, 256> luma, redCr, greenCb, greenCr, blueCb;
    std::array<uint8_t, 256> alpha;
    std::array<uint8_t, kClampLow + 256 + 448> clamp;

    Tables()
    {
        for (int i = 0; i < 256; ++i) {
            luma[i] = int32_t((1.164 * 8192 + 0.5) * (i - 16));
            redCr[i] = int32_t((1.596 * 8192 + 0.5) * (i - 128));
            greenCb[i] = int32_t((0.391 * 8192 + 0.5) * (i - 128));
            greenCr[i] = int32_t((0.813 * 8192 + 0.5) * (i - 128));
            blueCb[i] = int32_t((2.018 * 8192 + 0.5) * (i - 128));
            // Stretches 16..235 to 0..255: luma 125 gives 109 * 255 / 219 = 126.
            alpha[i] = uint8_t(i <= 16 ? 0 : i >= 235 ? 255 : (i - 16) * 255 / 219);
        }
        for (int i = 0; i < int(clamp.size()); ++i)
            clamp[i] = uint8_t(i < kClampLow ? 0 : i - kClampLow > 255 ? 255 : i - kClampLow);
    }
};

const Tables& T()
{
    // Built once on the first call; the language makes that first call safe when several workers
    // convert at once.
    static const Tables tables;
    return tables;
}

struct Chroma {
    int32_t red, green, blue;
};

inline Chroma ChromaTerms(const Tables& t, uint8_t cb, uint8_t cr)
{
    return {t.redCr[cr], t.greenCb[cb] + t.greenCr[cr], t.blueCb[cb]};
}

inline uint32_t Pixel(const Tables& t, uint8_t y, const Chroma& c, uint32_t alpha)
{
    // Points at the entry for zero, so negative sums index backwards into the zeros. Luma 126 with
    // neutral chroma (128, 128) gives 1048958 >> 13 = 128 for each colour.
    const uint8_t* clamp = t.clamp.data() + kClampLow;
    const int32_t l = t.luma[y];
    return alpha << 24 | uint32_t(clamp[(l + c.red) >> kFractionBits]) << 16 |
           uint32_t(clamp[(l - c.green) >> kFractionBits]) << 8 | clamp[(l + c.blue) >> kFractionBits];
}

// Whether the chroma planes are halved across and down.
inline int Shift(int full, int part) { return part < full ? 1 : 0; }

template <bool WithAlpha>
void ConvertRows(const YuvFrame& f, const YuvFrame* a, uint32_t* out)
{
    const Tables& t = T();
    const YuvPlane& yp = f.planes[0];
    const YuvPlane& bp = f.planes[1];
    const YuvPlane& rp = f.planes[2];
    // Each axis is judged on its own: 4:2:0 gives 1 and 1, 4:2:2 gives 1 and 0, 4:4:4 gives 0 and
    // 0.
    const int xs = Shift(yp.width, bp.width);
    const int ys = Shift(yp.height, bp.height);
    for (int y = 0; y < f.height; ++y) {
        const int sy = f.picY + y;
        const uint8_t* luma = yp.data + std::ptrdiff_t(sy) * yp.stride + f.picX;
        // Unlike luma, the chroma rows start at the plane's left edge; picX enters later through
        // cx, because it must be added before halving.
        const uint8_t* cb = bp.data + std::ptrdiff_t(sy >> ys) * bp.stride;
        const uint8_t* cr = rp.data + std::ptrdiff_t(sy >> ys) * rp.stride;
        const uint8_t* alphaRow = nullptr;
        if constexpr (WithAlpha)
            alphaRow = a->planes[0].data + std::ptrdiff_t(a->picY + y) * a->planes[0].stride + a->picX;
        uint32_t* dst = out + std::ptrdiff_t(y) * f.width;
        int x = 0;
        // Pairs need an even picX. With picX 1, the first two pixels are coded columns 1 and 2,
        // which use chroma samples 0 and 1.
        if (xs == 1 && (f.picX & 1) == 0) {
            // Two pixels share one chroma sample.
            for (; x + 1 < f.width; x += 2) {
                const int cx = (f.picX + x) >> 1;
                const Chroma c = ChromaTerms(t, cb[cx], cr[cx]);
                if constexpr (WithAlpha) {
                    dst[x] = Pixel(t, luma[x], c, t.alpha[alphaRow[x]]);
                    dst[x + 1] = Pixel(t, luma[x + 1], c, t.alpha[alphaRow[x + 1]]);
                } else {
                    dst[x] = Pixel(t, luma[x], c, 0xFF);
                    dst[x + 1] = Pixel(t, luma[x + 1], c, 0xFF);
                }
            }
        }
        // Takes the last column of an odd width, or the whole row when the paired loop did not
        // run.
        for (; x < f.width; ++x) {
            const int cx = (f.picX + x) >> xs;
            const Chroma c = ChromaTerms(t, cb[cx], cr[cx]);
            dst[x] = Pixel(t, luma[x], c, WithAlpha ? t.alpha[alphaRow[x]] : 0xFF);
        }
    }
}

} // namespace

void CYuvConverter::Convert(const YuvFrame& colour, uint32_t* out) { ConvertRows<false>(colour, nullptr, out); }

void CYuvConverter::Convert(const YuvFrame& colour, const YuvFrame& alpha, uint32_t* out)
{
    ConvertRows<true>(colour, &alpha, out);
}

uint8_t CYuvConverter::AlphaFromLuma(uint8_t luma) { return T().alpha[luma]; }

void ConvertPicture(const YuvFrame& colour, uint32_t* out) { CYuvConverter::Convert(colour, out); }

void ConvertPicture(const YuvFrame& colour, const YuvFrame& alpha, uint32_t* out)
{
    CYuvConverter::Convert(colour, alpha, out);
}

} // namespace kx::platform
