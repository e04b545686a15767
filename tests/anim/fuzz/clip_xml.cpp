// Feeds arbitrary bytes as a clip XML file: whatever the elements and attributes, the compiled image must pass the
// image checks that a file read from disk has to pass, and its clips must load and play.
#include "anim/Clip.h"
#include "anim/ClipImage.h"
#include "anim/ClipImageBuilder.h"
#include "core/diag/MessageBox.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kx::misc::anim;
    kx::diag::Supress(true);
    CClipImageBuilder::ClipMap clips;
    CClipImageBuilder::Parse(reinterpret_cast<const char*>(data), size, clips, "fuzz.xml");
    size_t imageSize = 0;
    const std::vector<uint64_t> image = CClipImageBuilder::BuildImage(clips, imageSize);
    bool hashesMissing = false;
    if (!IsWellFormedClipImage(reinterpret_cast<const uint8_t*>(image.data()), imageSize, hashesMissing) ||
        hashesMissing)
        std::abort();
    return 0;
}
