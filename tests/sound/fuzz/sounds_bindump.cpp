// The sound declarations image as read from "properties/sounds.bindump": whatever passes the check is read
// in place record by record; and the same bytes as "properties/sounds.xml" compile into a checked image.
#include "sound/SoundDeclarations.h"

#include <vector>

using kx::core::CSoundDeclarations;
using kx::core::SoundDeclaration;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> copy(data, data + size);
    if (CSoundDeclarations::IsWellFormed(copy.data(), copy.size())) {
        uint32_t count = 0;
        std::memcpy(&count, copy.data() + 4, 4);
        volatile size_t total = 0;
        for (uint32_t i = 0; i < count; ++i) {
            const auto* record =
                reinterpret_cast<const SoundDeclaration*>(copy.data() + CSoundDeclarations::HeaderSize + i * 352);
            total = total + record->file.view().size() + record->id.view().size() + record->groupTemplate.view().size();
        }
    }
    const std::vector<uint8_t> image =
        CSoundDeclarations::Compile(reinterpret_cast<const char*>(copy.data()), copy.size());
    if (!CSoundDeclarations::IsWellFormed(image.data(), image.size()))
        __builtin_trap();
    return 0;
}
