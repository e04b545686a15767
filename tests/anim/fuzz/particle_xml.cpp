// Feeds arbitrary bytes as a particle declaration file: whatever the reader delivers becomes records of an image
// that reads back and whose ids are all found.
#include "anim/particles/ParticlesLoader.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kx::misc::anim;
    std::vector<ParticleDeclaration> records;
    CParticlesLoader::ParseXml(reinterpret_cast<const char*>(data), size, records, "particles.xml");
    const std::vector<uint8_t> image = CParticlesLoader::BuildImage(records);
    if (!CParticlesLoader::IsReadableImage(image.data(), image.size()))
        std::abort();
    return 0;
}
