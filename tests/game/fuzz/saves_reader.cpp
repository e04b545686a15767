// Reads arbitrary bytes as "saves.xml". Whatever profiles come out must write a document that reads back
// to the same profiles: a name, id or variable that breaks the file would lose every profile at the next start.
#include "core/XmlElement.h"
#include "core/XmlWriter.h"
#include "game/profiles/ProfileManager.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    game::CProfileManager manager;
    if (!manager.ReadDocument(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    const std::string first = Written(manager);
    game::CProfileManager again;
    if (!again.ReadDocument(first) || again.EnumProfiles() != manager.EnumProfiles() || Written(again) != first)
        std::abort();
    return 0;
}
