// The texture image as read from "properties/resources.bindump": whatever passes the check must be
// readable in place, record by record, and searchable.
#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureImage.h"

#include <cstring>
#include <vector>

using namespace kx::core;
using namespace kx::core::teximage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A heap block of the exact size (aligned by the allocator), so any read past the end is caught.
    const std::vector<uint8_t> copy(data, data + size);
    const uint8_t* image = copy.data();
    if (!IsWellFormed(image, size))
        return 0;
    const Header& header = CTextureDeclarations::HeaderOf(image);
    const IndexEntry* index = CTextureDeclarations::IndexStart(image);
    volatile float sum = 0;
    for (uint32_t i = 0; i < header.imageCount; ++i) {
        const auto* record = CTextureDeclarations::At<ImageRecord>(image, index[i].recordOffset);
        for (int f = 0; f < record->frameCount; ++f)
            sum = sum + record->Frames()[f].u2;
        for (int s = 0; s < record->sequenceCount; ++s)
            sum = sum + record->delays[record->sequence[s]];
        const auto* surface = CTextureDeclarations::At<SurfaceRecord>(image, record->surfaceOffset);
        sum = sum + surface->width + float(surface->path.View().size());
        CTextureDeclarations::FindImage(image, index[i].name.View());
    }
    CTextureDeclarations::FindImage(image, "gui_cursors_pointer");
    return 0;
}
