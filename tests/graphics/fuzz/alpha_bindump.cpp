// The alpha-mask table of "properties/texturesalpha.bindump": a table that passes the check answers
// queries without reading outside its bytes.
#include "graphics/texture/NameImage.h"
#include "graphics/texture/TexturesAlpha.h"

#include <cstring>
#include <vector>

using kx::graphics::CTexturesAlpha;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap block of the exact size (aligned by the allocator), so any read past the end is caught.
    const std::vector<uint8_t> copy(data, data + size);
    const uint8_t* table = copy.data();
    if (!CTexturesAlpha::IsWellFormed(table, size))
        return 0;
    uint32_t count;
    std::memcpy(&count, table + 4, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const kx::graphics::NameImage<88>*>(table + 8 + 112 * size_t(i));
        for (auto [x, y] : {std::pair{0, 0}, {3, 1}, {-1, 5}, {70000, 70000}})
            CTexturesAlpha::IsPixelOpaqueIn(table, name->View(), x, y);
    }
    CTexturesAlpha::IsPixelOpaqueIn(table, "missing", 0, 0);
    return 0;
}
