// Reads arbitrary bytes as "options.xml": every entry must come out with its values or the defaults.
#include "core/settings/Settings.h"
#include "game/player/options/GameOptions.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    game::CGameOptions options(kx::core::CSettingsGroup::Empty());
    options.ReadDocument(std::string(reinterpret_cast<const char*>(data), size));
    static volatile float sink;
    for (const auto& [guid, entry] : options.GetProfileOptions())
        sink = entry.soundVolume + entry.musicVolume + float(entry.dificultyLevel) + float(guid.size());
    (void)sink;
    return 0;
}
