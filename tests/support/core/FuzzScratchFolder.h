#pragma once
// Fuzz targets that feed files: a scratch game folder with a "properties" folder, made the working directory once
// per process, with message boxes suppressed.

#include "core/diag/MessageBox.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kx::test {

// prefix names the folder under /tmp, for example "kx_fuzz_particles".
inline void EnterFuzzScratchFolder(const char* prefix)
{
    static const bool entered = [prefix] {
        std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
        if (!::mkdtemp(tmpl.data()) || ::chdir(tmpl.c_str()) != 0)
            std::abort();
        std::filesystem::create_directories("properties");
        diag::Supress(true);
        return true;
    }();
    (void)entered;
}

} // namespace kx::test
