// Feeds arbitrary bytes to the quest image reader (bytes that start with the magic word) or, as a quest document,
// to the builder: an image is used only when the check passes, and every level of a used image is built and
// walked without reading outside it. A built image always passes the check.
#include "core/diag/MessageBox.h"
#include "core/settings/Settings.h"
#include "quest/QuestData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Exercise(const std::vector<uint8_t>& image)
{
    qe::CQuestData data;
    if (!data.SetImage(image))
        return;
    // Every level record's id, walked the way the image lays them out.
    for (size_t pos = 4; pos + 108 <= image.size();) {
        const size_t length =
            image[pos + 104] | image[pos + 105] << 8 | image[pos + 106] << 16 | size_t(image[pos + 107]) << 24;
        const std::string id(reinterpret_cast<const char*>(&image[pos + 8]), image[pos] | image[pos + 1] << 8);
        qe::CLevelPtrT level = data.CreateLevel(id.c_str());
        // Levels are asked for by a terminated name: one whose id holds a zero byte cannot be named.
        if (!level && id.find('\0') == std::string::npos)
            std::abort();
        if (!level) {
            pos += length;
            continue;
        }
        for (const auto& scene : level->GetScenes()) {
            scene->UpdateTotalChildList();
            for (const auto& child : scene->GetChilds())
                scene->FindObjectById(child->GetId(), true, true);
        }
        pos += length;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (kx::diag::Supress(true), true);
    (void)quiet;
    if (size >= 4 && std::memcmp(data, "\x01\xA6\xBC\xE9", 4) == 0) {
        Exercise(std::vector<uint8_t>(data, data + size));
        return 0;
    }
    kx::core::CSettings settings;
    if (!settings.LoadXmlBuffer(reinterpret_cast<const char*>(data), size) || !settings.GetFirstChildRef())
        return 0;
    const std::vector<uint8_t> image = qe::CQuestData::Build(*settings.GetFirstChildRef());
    if (image.empty())
        return 0;
    if (!qe::CQuestData::Validate(image.data(), image.size()))
        std::abort();
    Exercise(image);
    return 0;
}
