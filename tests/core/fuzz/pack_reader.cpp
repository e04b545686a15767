// Feeds arbitrary bytes as "game.pack": the reader must refuse bad archives and never read outside the file.
#include "core/files/PackFileSystem.h"
#include "tests/support/core/ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The working directory stays as libFuzzer found it (it writes its finds there).
    static const kx::test::CScratchFolder folder{kx::test::CScratchFolder::Stay, "kx_fuzz_pack"};
    const std::string path = folder / "game.pack";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    kx::core::CPackFileSystem fs(path, std::string("ru"));
    std::vector<std::string> names;
    fs.EnumFiles(
        "", [](void* user, const char* name) { static_cast<std::vector<std::string>*>(user)->push_back(name); },
        &names);
    fs.EnumFiles(
        "a", [](void*, const char*) {}, nullptr);
    names.push_back("properties/strings.xml");
    unsigned sum = 0;
    for (const std::string& name : names) {
        size_t n = 0;
        if (const uint8_t* p = fs.GetFile(name.c_str(), n)) {
            for (size_t i = 0; i < n; ++i)
                sum += p[i];
            fs.ReleaseFile(p);
        }
        sum += fs.IsLanguageFile(name.c_str()) + fs.Exists(name.c_str());
    }
    return sum == 0xFFFFFFFFu;
}
