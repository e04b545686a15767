// Reads arbitrary bytes as "saves.xml". Whatever profiles come out must write a document that reads back
// to the same profiles: a name, id or variable that breaks the file would lose every profile at the next start.
#include "core/xml/XmlElement.h"
#include "core/xml/XmlWriter.h"
#include "game/player/profiles/ProfileManager.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Written(game::CProfileManager& manager)
{
    kx::misc::CXmlWriter writer(true);
    {
        kx::misc::CXmlElement root(writer, "Profiles");
        for (unsigned i = 0; i < manager.EnumProfiles(); ++i) {
            kx::misc::CXmlElement element(root, "profile");
            manager.GetProfile(i)->SaveXml(element);
        }
    }
    return writer.GetText();
}

// In a UTF-8 document the reader takes a lead byte and the byte after it as one character, whatever that byte is
// (a quote, an ampersand), so text that is not UTF-8 cannot round-trip; the game only ever writes UTF-8.
bool IsUtf8(const uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size;) {
        const uint8_t c = p[i];
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > size)
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!IsUtf8(data, size))
        return 0;
    game::CProfileManager manager;
    if (!manager.ReadDocument(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    const std::string first = Written(manager);
    game::CProfileManager again;
    if (!again.ReadDocument(first) || again.EnumProfiles() != manager.EnumProfiles() || Written(again) != first)
        std::abort();
    return 0;
}
