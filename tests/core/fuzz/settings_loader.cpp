// Loads arbitrary bytes as a settings file, then walks, looks up and copies whatever tree came out.
#include "core/settings/Settings.h"

#include <cstdint>
#include <vector>

namespace {

using kx::core::CSettingsGroup;

size_t Walk(const CSettingsGroup& group, int depth)
{
    size_t n = group.GetId().length();
    // The bound is inclusive, so GetAttribute is also asked for the index just past the last one,
    // and a group without attributes is still asked for index 0.
    for (int i = 0; i <= group.EnumAttributes(); ++i) {
        const auto name = group.GetAttribute(i);
        n += group.GetValue(CSettingsGroup::Name(name.view())).size();
    }
    n += group.GetNextSibling().EnumAttributes();
    n += group.GetNamedChild("name", true).EnumAttributes();
    n += group.GetChildByAttribute("a", "id", "x", true).EnumAttributes();
    int value = 0;
    group.ReadValue("id", value);
    n += size_t(group.GetFloatValue("x") != 0);
    // Limits the recursion to 81 levels, depths 0 to 80, so a deeply nested input cannot exhaust
    // the stack here.
    if (depth < 80)
        for (const auto& child : group.GetChildren())
            n += Walk(*child, depth + 1);
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> copy(data, data + size);
    kx::core::CSettings settings;
    if (settings.LoadXmlBuffer(copy.data(), copy.size())) {
        // Volatile keeps the sum observable, so the optimizer cannot drop the reads.
        volatile size_t sink = Walk(settings, 0);
        CSettingsGroup duplicate;
        settings.CopyTo(duplicate);
        // The copy must survive the same walk.
        sink = sink + Walk(duplicate, 0);
        (void)sink;
    }
    return 0;
}
