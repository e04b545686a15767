// Feeds arbitrary bytes as the prepared UTF-16 string image and as strings.xml: a bad image must fall back to the
// XML, never be read past, and the XML's slips and faults are said with their lines.
#include "core/files/PackFileSystem.h"
#include "core/text/StringTable.h"
#include "tests/support/core/ScratchFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kx::test::EnterFuzzScratchFolder("kx_fuzz_strings");
    for (const char* path : {"properties/strings.xml.bin_utf16le", "properties/strings.xml"}) {
        std::FILE* f = std::fopen(path, "wb");
        if (!f)
            return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    kx::core::CPackFileSystem fs("game.pack", std::string());
    kx::misc::CStringTable table;
    table.Load(fs);
    unsigned sum = 0;
    for (int id : {-1, 0, 1, 2, 3, 1000, 0x7FFFFFFF}) {
        for (const char16_t* s = table.GetString(id); *s; ++s)
            sum += *s;
    }
    sum += unsigned(table.FormatByStringsID(std::u16string_view(u"$1 $$ $2$3")).size());
    return sum == 0xFFFFFFFFu;
}
