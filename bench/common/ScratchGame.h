#pragma once
// The scratch game folder of the benchmarks that load content: a fresh folder under /tmp becomes the working
// directory, one picture of the sample game is copied in as "gfx/<id>.png" and declared under that id, and the
// texture manager builds its table from the declaration.

#include "graphics/texture/TextureDeclarations.h"
#include "graphics/texture/TextureManager.h"
#include "tests/support/core/SourceDir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kx::bench {

inline bool MakeScratchGame(const char* name, const char* samplePicture, const char* imageId,
                            core::CTextureDeclarations& declarations)
{
    std::string folder = std::string("/tmp/kx_bench_") + name + "_XXXXXX";
    if (!::mkdtemp(folder.data()) || ::chdir(folder.c_str()) != 0)
        return false;
    std::filesystem::create_directories("properties");
    std::filesystem::create_directories("gfx");
    const std::string picture = std::string("gfx/") + imageId + ".png";
    std::error_code error;
    std::filesystem::copy_file(std::filesystem::path(kx::test::SourceDir()) / "samples/demo/gfx" / samplePicture,
                               picture, error);
    if (error)
        return false;
    std::ofstream("properties/resources.xml") << "<?xml version=\"1.0\"?><resources><surfaces><surface path=\""
                                              << picture << "\"/></surfaces><group id=\"g\"><image id=\"" << imageId
                                              << "\" path=\"" << picture << "\"/></group></resources>";
    if (!declarations.BuildFromXml("properties/resources.xml"))
        return false;
    core::CTextureManager::Instance().BuildTextureInfo(declarations);
    return true;
}

} // namespace kx::bench
