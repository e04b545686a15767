// Reads arbitrary bytes as "tracks_options" of the game's constants, then prepares and plays the groups for
// a while: levels stay within 0..1 and the queues stay short whatever the file holds. The same bytes go
// through the colour and vector readers of setting values.
#include "core/settings/SettingReaders.h"
#include "core/settings/Settings.h"
#include "game/sound/TrackManager.h"
#include "tests/game/RecordingAudio.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static volatile float sink;
    const kx::graphics::Color color = kx::core::ParseColorText(text);
    const kx::misc::Vector<float> vector = kx::core::ParseVectorText(text);
    sink = float(color.a + color.r + color.g + color.b) + vector.X + vector.Y;

    kx::core::CSettings settings;
    settings.LoadXmlBuffer(text.data(), text.size());
    kx::test::CManualTime clock;
    kx::test::CRecordingAudio audio;
    game::CTrackManager tracks(clock.time, audio);
    tracks.Load(settings.GetChild("tracks_options"));
    tracks.InitTracks();
    for (int frame = 0; frame < 40; ++frame) {
        if (frame % 10 == 0 && tracks.GetGroupCount() > 0)
            tracks.SetActiveGroup(tracks.GetGroup(frame / 10 % tracks.GetGroupCount()).id);
        clock.Advance(100);
        tracks.Update();
        for (int g = 0; g < tracks.GetGroupCount(); ++g) {
            const float level = tracks.GetGroupLevel(g);
            if (!(level >= 0 && level <= 1) || tracks.GetGroup(g).queue.size() > 2 * game::CTrackManager::MaxTracks + 2)
                std::abort();
        }
    }
    (void)sink;
    return 0;
}
