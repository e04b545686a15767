// Feeds arbitrary bytes as "properties/clips.bindump": a damaged image must be refused, and every clip of an
// accepted one must load, play and copy without reading outside the image.
#include "anim/Clip.h"
#include "anim/ClipsLoader.h"
#include "tests/support/core/ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kx::misc::anim;
    kx::test::EnterFuzzScratchFolder("kx_fuzz_clips");
    std::FILE* f = std::fopen(kx::misc::anim::CClipsLoader::BindumpPath, "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    CClipsLoader& loader = CClipsLoader::Instance();
    loader.Load();
    const uint32_t count = loader.GetClipCount();
    for (uint32_t i = 0; i < count && i < 16; ++i) {
        const auto* index = reinterpret_cast<const ClipIndexEntry*>(loader.GetImage() + 8);
        CClip clip;
        if (!clip.Load(index[i].id))
            std::abort(); // every indexed clip is found
        for (int t : {0, 17, 250, 1000, 100000})
            clip.MoveTime(t);
        clip.Update();
        CClip copy(clip);
        copy.Stop();
        copy.SetTime(5);
    }
    loader.Release();
    return 0;
}
